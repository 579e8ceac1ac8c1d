// The road's four steps against FLINT at p = 2^63 - 25, on the same inputs
// in the same run: root finding, Berlekamp-Massey, the product of linear
// factors, and the Vandermonde solver (against one polmul64s of degree n,
// and per n^2).  Each row times ours and the baseline in alternating
// batches (harness.h); the table of medians and ratios ours / baseline is
// printed at the end (over the repetitions with --benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "stdout_redirect.h"
#include "zpoly64.h"
#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif

namespace {

using V64 = std::vector<int64_t>;
using zpbench::Random;
const int64_t P = INT64_C(9223372036854775783);  // 2^63 - 25

// For n = 1024 there are about 2^19 pairs, so a collision has probability near 2^-44. Zero is
// excluded as a node.
V64 nodes(Random &rng, int n) {  // distinct with overwhelming probability
  V64 v(n);
  for (auto &x : v) x = rng.nonzero(P);
  return v;
}
// Builds the polynomial whose roots are the entries of v: n + 1 coefficients, with n + 2 words of
// scratch that are dropped on return.
V64 from_roots(const V64 &v) {
  int n = (int)v.size();
  V64 f(n + 1), w(n + 2);
  polLambda64s(v.data(), n, f.data(), w.data(), P);
  return f;
}
// 2t power sums of t nodes with random weights.
V64 power_sums(Random &rng, int t) {
  V64 v = nodes(rng, t), w(t), S(2 * t);
  for (auto &x : w) x = rng.nonzero(P);
  for (int k = 0; k < 2 * t; k++) {
    int64_t s = 0;
    for (int j = 0; j < t; j++) {
      // On entry to round k, w[j] holds its weight times v[j]^k. Adding before multiplying makes
      // S[0] the plain sum of the weights: one node 3 with weight 5 gives 5, 15.
      s = add64s(s, w[j], P);
      w[j] = mul64s(w[j], v[j], P);
    }
    S[k] = s;
  }
  return S;
}

// main rebuilds the same string to look up the solver's median, so both must go through this
// function.
std::string row_name(const char *routine, int n) {
  return std::string(routine) + "/n:" + std::to_string(n);
}

#ifdef ZP_HAVE_FLINT
void roots(benchmark::State &state) {
  int d = (int)state.range(0);
  const std::string row = row_name("polroots64s", d);
  Random rng(row);
  // The polynomial is made from d random nodes, so the expected number of roots is known in
  // advance. W is scratch of 3d - 1 words, 47 for d = 16.
  V64 f = from_roots(nodes(rng, d)), A(d + 1), V(d), W(3 * d - 1);
  nmod_poly_t F;
  nmod_poly_init(F, (mp_limb_t)P);
  for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(F, i, (mp_limb_t)f[i]);
  nmod_poly_factor_t r;
  nmod_poly_factor_init(r);
  int count = 0;
  {
    // The enclosing block limits the redirection to the comparison.
    si::StdoutRedirect quiet(-1);  // the root finder prints its lines
    zpbench::compare(
        state, row, "FLINT nmod_poly_roots",
        [&] {
          // The root finder gets a fresh copy in A on each call, so f keeps the original; the copy
          // counts in our time. FLINT reads F without changing it.
          std::memcpy(A.data(), f.data(), (d + 1) * sizeof(int64_t));
          count = polroots64s(A.data(), d, V.data(), W.data(), P);
          benchmark::DoNotOptimize(V.data());
        },
        [&] {
          // The zero tells FLINT not to compute multiplicities.
          nmod_poly_roots(r, F, 0);
          benchmark::DoNotOptimize(r->p);
        });
  }
  // Only the number of roots is checked, against the d nodes the polynomial was built from.
  if (count != d || r->num != d) state.SkipWithError("wrong number of roots");
  nmod_poly_factor_clear(r);
  nmod_poly_clear(F);
}

void berlekamp_massey(benchmark::State &state) {
  int t = (int)state.range(0);
  const std::string row = row_name("BerlekampMassey64s", t);
  Random rng(row);
  // A recurrence of length t is determined by 2t terms, which is why S has that length. Distinct
  // nodes and nonzero weights make the shortest recurrence exactly t long.
  V64 S = power_sums(rng, t), L(t + 1), W(6 * t + 3);
  std::vector<mp_limb_t> pts(S.begin(), S.end());
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, (mp_limb_t)P);
  int e = 0;
  zpbench::compare(
      state, row, "FLINT nmod_berlekamp_massey",
      [&] {
        e = BerlekampMassey64s(S.data(), 2 * t, L.data(), W.data(), P);
        benchmark::DoNotOptimize(L.data());
      },
      [&] {
        // Without the reset, points would pile up from call to call. Adding points only queues
        // them; the reduction does the work, so it has to be inside the timed part.
        nmod_berlekamp_massey_start_over(B);
        nmod_berlekamp_massey_add_points(B, pts.data(), 2 * t);
        nmod_berlekamp_massey_reduce(B);
        benchmark::DoNotOptimize(nmod_berlekamp_massey_V_poly(B)->coeffs);
      });
  if (e != t || nmod_poly_degree(nmod_berlekamp_massey_V_poly(B)) != t)
    state.SkipWithError("wrong degree");
  nmod_berlekamp_massey_clear(B);
}

void lambda(benchmark::State &state) {
  int n = (int)state.range(0);
  const std::string row = row_name("polLambda64s", n);
  Random rng(row);
  V64 v = nodes(rng, n), Pn(n + 1), W(n + 2);
  // The unsigned copy for FLINT is made before timing, so the conversion is charged to neither
  // side.
  std::vector<mp_limb_t> xs(v.begin(), v.end());
  nmod_poly_t F;
  nmod_poly_init(F, (mp_limb_t)P);
  zpbench::compare(
      state, row, "FLINT product_roots_nmod_vec",
      [&] {
        polLambda64s(v.data(), n, Pn.data(), W.data(), P);
        benchmark::DoNotOptimize(Pn.data());
      },
      [&] {
        nmod_poly_product_roots_nmod_vec(F, xs.data(), n);
        benchmark::DoNotOptimize(F->coeffs);
      });
  nmod_poly_clear(F);
}
#endif

// Also the key under which main finds the solver's median. It stands outside the FLINT guard
// because vsolve runs in either build.
const char kPolmulBaseline[] = "polmul64s, degree n";

// The solver of n nodes against one product of two polynomials of degree n.
void vsolve(benchmark::State &state) {
  int n = (int)state.range(0);
  const std::string row = row_name("VandermondeSolve64s", n);
  Random rng(row);
  // The generator has moved on when S is made, so its power sums come from other nodes than v.
  // They serve as an arbitrary right-hand side.
  V64 v = nodes(rng, n), S = power_sums(rng, n), X(n), M(n + 1), Q(n + 1);
  V64 a(n + 1), b(n + 1), c(2 * n + 1);
  for (auto &x : a) x = rng.nonzero(P);
  for (auto &x : b) x = rng.nonzero(P);
  // The ratio reads directly as the solver's cost in products of degree n.
  zpbench::compare(
      state, row, kPolmulBaseline,
      [&] {
        VandermondeSolve64s(v.data(), S.data(), n, X.data(), M.data(), Q.data(),
                            0, P);
        benchmark::DoNotOptimize(X.data());
      },
      [&] {
        polmul64s(a.data(), b.data(), c.data(), n, n, P);
        benchmark::DoNotOptimize(c.data());
      });
}

}  // namespace

int main(int argc, char **argv) {
  const int roots_d[] = {16, 64, 256, 1024};
  const int sizes[] = {16, 32, 64, 128, 256, 512, 1024};
  // The lambda captures nothing; n becomes range(0) of the benchmark.
  auto reg = [](const char *name, void (*fn)(benchmark::State &), int n) {
    benchmark::RegisterBenchmark(name, fn)->Arg(n)->UseManualTime()->Unit(
        benchmark::kMicrosecond);
  };
#ifdef ZP_HAVE_FLINT
  for (int d : roots_d) reg("roots", roots, d);
  for (int t : sizes) reg("bm", berlekamp_massey, t);
  for (int n : sizes) reg("lambda", lambda, n);
#else
  (void)roots_d;
  fprintf(stderr, "bench_road: built without FLINT, only VSolve / polmul\n");
#endif
  for (int n : sizes) reg("vsolve", vsolve, n);
  // The medians read below exist only once the run is over.
  int status = zpbench::run(argc, argv, "the road's steps, p = 2^63 - 25");
  bool any = false;
  for (int n : sizes) {
    double ns = zpbench::Table::get().median_ours(
        row_name("VandermondeSolve64s", n), kPolmulBaseline);
    // Zero is taken to mean that this size has no median, for instance when a filter left it out.
    // The heading waits for the first size that has one.
    if (ns == 0) continue;
    if (!any) printf("\nVandermondeSolve64s, ns per n^2:");
    // For n = 16 a median of 1280 ns prints as 5.000. The cast makes the square a double product.
    printf(" %d: %.3f", n, ns / ((double)n * n));
    any = true;
  }
  if (any) printf("\n");
  return status;
}
