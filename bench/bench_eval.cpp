// poleval64s against FLINT's _nmod_poly_evaluate_nmod and against the one
// Horner chain it runs below kEvalChainsMin coefficients (the whole routine
// before the interleaved chains), on the same random polynomial and point
// in the same run, at p = 2^63 - 25 and the largest prime below 2^50.
// Built against Debian's FLINT 2.9 as bench_eval, and against the FLINT of
// ZPOLY64_FLINT_ROOT as bench_eval_flint3 when that is set (flint3.cmake).
// Run pinned, with --benchmark_repetitions=N: the medians are the result.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "harness.h"
#include "internal/eval_kernels.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#if __FLINT_VERSION >= 3
#include <flint/nmod.h>  // nmod_init moved here in FLINT 3
#endif
#endif

namespace {

typedef std::vector<int64_t> Poly;

const int64_t P63 = INT64_C(9223372036854775783);  // 2^63 - 25
const int64_t P50 = INT64_C(1125899906842597);     // 2^50 - 27

int64_t prime_of(const benchmark::State &state) {
  return state.range(1) == 63 ? P63 : P50;
}

std::string row_name(const benchmark::State &state) {
  return "poleval64s/d:" + std::to_string(state.range(0)) +
         "/bits:" + std::to_string(state.range(1));
}

// The polynomial and the point (below p, as FLINT requires) of one row.
struct Input {
  Poly a;
  int64_t x;
  Input(const std::string &row, int d, int64_t p) : a((size_t)d + 1) {
    zpbench::Random rng(row);
    for (auto &c : a) c = rng.residue(p);
    x = rng.residue(p);
  }
};

// poleval64s as it was before the chains, a call like the exported one: the
// record first (it was made before the degree was looked at), then one chain.
__attribute__((noinline)) int64_t one_chain(const int64_t *A, int dA, int64_t x,
                                            int64_t p) {
  RECIP R = recip1((uint64_t)p);
  benchmark::DoNotOptimize(R);
  if (dA < 0) return 0;
  if (dA == 0) return A[0];
  return (int64_t)zp::eval_one_chain(A, dA, (uint64_t)x, (uint64_t)p);
}

void BM_against_one_chain(benchmark::State &state) {
  const int d = (int)state.range(0);
  const int64_t p = prime_of(state);
  const std::string row = row_name(state);
  Input in(row, d, p);
  int64_t v = 0, w = 0;
  zpbench::compare(
      state, row, "one Horner chain",
      [&] {
        v = poleval64s(in.a.data(), d, in.x, p);
        benchmark::DoNotOptimize(v);
      },
      [&] {
        w = one_chain(in.a.data(), d, in.x, p);
        benchmark::DoNotOptimize(w);
      });
  if (v != w) state.SkipWithError("results differ");
}

#ifdef ZP_HAVE_FLINT
void BM_against_flint(benchmark::State &state) {
  const int d = (int)state.range(0);
  const int64_t p = prime_of(state);
  const std::string row = row_name(state);
  Input in(row, d, p);
  nmod_t mod;
  nmod_init(&mod, (ulong)p);
  int64_t v = 0;
  ulong vf = 0;
  zpbench::compare(
      state, row, "FLINT " FLINT_VERSION " _nmod_poly_evaluate_nmod",
      [&] {
        v = poleval64s(in.a.data(), d, in.x, p);
        benchmark::DoNotOptimize(v);
      },
      [&] {
        vf = _nmod_poly_evaluate_nmod((const ulong *)in.a.data(), d + 1,
                                      (ulong)in.x, mod);
        benchmark::DoNotOptimize(vf);
      });
  if ((ulong)v != vf) state.SkipWithError("results differ");
}
#endif

void large_degrees(benchmark::internal::Benchmark *b) {
  for (int bits : {63, 50})
    for (int d : {10, 100, 1000, 10000, 100000}) b->Args({d, bits});
  b->ArgNames({"d", "bits"})->UseManualTime();
}

// Around the crossover, and the large degrees again.
void all_degrees(benchmark::internal::Benchmark *b) {
  for (int bits : {63, 50}) {
    for (int d = 0; d <= 40; d++) b->Args({d, bits});
    for (int d : {64, 100, 1000, 10000, 100000}) b->Args({d, bits});
  }
  b->ArgNames({"d", "bits"})->UseManualTime();
}

#ifdef ZP_HAVE_FLINT
BENCHMARK(BM_against_flint)->Apply(large_degrees);
#endif
BENCHMARK(BM_against_one_chain)->Apply(all_degrees);

}  // namespace

int main(int argc, char **argv) {
  return zpbench::run(argc, argv, "poleval64s");
}
