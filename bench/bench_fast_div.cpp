// poldiv64s_scr against the classical poldiv64s and FLINT's
// _nmod_poly_divrem on the same random operands, timed in one process: 2n by
// n for n = 10^2 .. 10^6 at p = 2^63 - 25 and at the largest prime below
// 2^50.  Prints one table of medians, the ratios scr / classical and scr /
// FLINT (the two timed in alternation, the median of the rounds' ratios),
// and the words of W per dividend coefficient.  The classical
// division is skipped above n = 10^5 (minutes per call).
// Pin it: taskset -c 14 build/release/bench/bench_fast_div; with
// --crossover it prints instead the table that chose the crossover.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "batch_timing.h"
#include "fast/newton_division.h"
#include "rng.h"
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

using zptest::P50;  // 2^50 - 27, the largest prime below 2^50
using zptest::P63;  // 2^63 - 25

uint64_t rng_state = 0x452821E638D01377ull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(int d, int64_t p) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (int64_t)(next_word() % (uint64_t)p);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

// The crossover table: the classical division against the Newton route
// called directly (the exported routine would switch), for a quotient of
// nq words by a divisor of degree dB.
void crossover_table() {
  printf("\ncrossover: classical division against the Newton route\n");
  printf("%8s %8s %5s %12s %12s %8s\n", "nq", "dB", "bits", "classic_us",
         "newton_us", "ratio");
  const struct {
    int nq, dB;
  } rows[] = {{128, 128},    {192, 192},   {256, 256},   {384, 384},
              {512, 512},    {1024, 1024}, {2048, 2048}, {4096, 4096},
              {64, 16384},   {128, 16384}, {256, 16384}, {512, 16384},
              {1024, 16384}, {16384, 64},  {16384, 128}, {16384, 192},
              {16384, 256},  {16384, 384}, {16384, 512}, {16384, 1024},
              {16384, 2048}};
  for (int bits : {63, 50}) {
    int64_t p = bits == 63 ? P63 : P50;
    for (auto z : rows) {
      const int dA = z.nq + z.dB - 1;
      Poly a = random_poly(dA, p), b = random_poly(z.dB, p), w(a.size());
      const int64_t u = zp::inv_mod(b[(size_t)z.dB], p);
      const int64_t m = z.dB;
      std::vector<int64_t> W((size_t)zp::fast::newton_division_itch(m));
      auto clas = [&] {
        std::copy(a.begin(), a.end(), w.begin());
        benchmark::DoNotOptimize(poldiv64s(w.data(), b.data(), dA, z.dB, p));
        benchmark::ClobberMemory();
      };
      auto newton = [&] {
        std::copy(a.begin(), a.end(), w.begin());
        benchmark::DoNotOptimize(zp::fast::newton_divide(w.data(), b.data(), dA,
                                                         z.dB, p, u, W.data()));
        benchmark::ClobberMemory();
      };
      double c = zpbench::time_us(clas, 5), t = zpbench::time_us(newton, 5);
      printf("%8d %8d %5d %12.1f %12.1f %8.3f\n", z.nq, z.dB, bits, c, t,
             t / c);
      fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  printf("processor: %s\n", zpbench::processor_name().c_str());
  if (argc > 1 && strcmp(argv[1], "--crossover") == 0) {
    crossover_table();
    return 0;
  }
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s _nmod_poly_divrem\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  printf("%8s %5s %12s %12s %12s %10s %10s %8s\n", "n", "bits", "scr_us",
         "classic_us", "flint_us", "scr/clas", "scr/flint", "W/coef");
  const int sizes[] = {100, 1000, 10000, 100000, 1000000};
  for (int bits : {63, 50}) {
    int64_t p = bits == 63 ? P63 : P50;
    for (int n : sizes) {
      const int dA = 2 * n, dB = n;
      Poly a = random_poly(dA, p), b = random_poly(dB, p);
      Poly s(a.size()), k(a.size());
      std::vector<int64_t> W((size_t)poldiv64s_itch(dA, dB));
      int reps = 9;
      auto run_scr = [&] {
        std::copy(a.begin(), a.end(), s.begin());
        benchmark::DoNotOptimize(
            poldiv64s_scr(s.data(), b.data(), dA, dB, p, W.data()));
        benchmark::ClobberMemory();
      };
      // Against FLINT the two are timed in alternation (time_pair_us): the
      // ratio is the median of the rounds'.
      double scr = -1, fl = -1, ratio = -1;
#ifdef ZP_HAVE_FLINT
      nmod_t mod;
      nmod_init(&mod, (ulong)p);
      Poly q((size_t)(dA - dB + 1)), r((size_t)dB);
      const zpbench::PairTiming pt = zpbench::time_pair_us(
          run_scr,
          [&] {
            _nmod_poly_divrem((ulong *)q.data(), (ulong *)r.data(),
                              (const ulong *)a.data(), dA + 1,
                              (const ulong *)b.data(), dB + 1, mod);
            benchmark::ClobberMemory();
          },
          reps);
      scr = pt.a_us;
      fl = pt.b_us;
      ratio = pt.ratio;
      if (!std::equal(r.begin(), r.end(), s.begin()) ||
          !std::equal(q.begin(), q.end(), s.begin() + dB))
        printf("n %d: results differ from FLINT\n", n);
#else
      scr = zpbench::time_us(run_scr, reps);
#endif
      double clas = -1;
      if (n <= 100000) {
        clas = zpbench::time_us(
            [&] {
              std::copy(a.begin(), a.end(), k.begin());
              benchmark::DoNotOptimize(
                  poldiv64s(k.data(), b.data(), dA, dB, p));
              benchmark::ClobberMemory();
            },
            n >= 100000 ? 1 : reps);
        if (k != s) printf("n %d: results differ from poldiv64s\n", n);
      }
      char cl[32] = "-", rc[32] = "-", ff[32] = "-", rf[32] = "-";
      if (clas > 0) {
        snprintf(cl, sizeof cl, "%.1f", clas);
        snprintf(rc, sizeof rc, "%.4f", scr / clas);
      }
      if (fl > 0) {
        snprintf(ff, sizeof ff, "%.1f", fl);
        snprintf(rf, sizeof rf, "%.2f", ratio);
      }
      printf("%8d %5d %12.1f %12s %12s %10s %10s %8.2f\n", n, bits, scr, cl, ff,
             rc, rf, (double)W.size() / (double)a.size());
      fflush(stdout);
    }
  }
  return 0;
}
