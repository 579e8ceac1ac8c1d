// Dense polynomials over Z_p against FLINT's nmod_poly, on the same random
// inputs in the same run, through the harness of harness.h: every row times
// ours and FLINT's in alternating batches and reports ours_ns, base_ns and
// ratio = ours / FLINT; a table of medians over repetitions is printed at
// exit.  Run with --benchmark_repetitions=N (the medians are the result).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "harness.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

namespace {

#ifdef ZP_HAVE_FLINT

// Coefficients run from the constant term up, so degree d takes d + 1 entries. The FLINT calls
// below read and write the same kind of storage through casts to unsigned limbs, which keeps the
// values intact because residues lie in [0, p) with p below 2^63.
typedef std::vector<int64_t> Poly;

// A residue fits in int64_t under this modulus, but the sum of two may not; under P50 there are 13
// bits to spare.
const int64_t P63 = INT64_C(9223372036854775783);  // 2^63 - 25
const int64_t P50 = INT64_C(1125899906842597);     // largest prime < 2^50

// Draws d + 1 coefficients from the caller's generator, so the order of calls decides the inputs.
// The top coefficient is drawn even when monic overwrites it, and a zero there becomes 1, so the
// degree is exactly d.
Poly random_poly(zpbench::Random &rng, int d, int64_t p, bool monic = false) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = rng.residue(p);
  if (a[(size_t)d] == 0 || monic) a[(size_t)d] = 1;
  return a;
}

// The row's name, which also seeds its inputs.
std::string row_name(const char *label, const benchmark::State &state) {
  // Arguments {512, 50} with label polmul64s give "polmul64s/n:512/bits:50".
  return std::string(label) + "/n:" + std::to_string(state.range(0)) +
         "/bits:" + std::to_string(state.range(1));
}

// FLINT's modulus with its precomputed inverse. The benchmarks build it before the timed lambdas,
// so its cost is not charged to FLINT.
struct Mod {
  nmod_t m;
  explicit Mod(int64_t p) { nmod_init(&m, (mp_limb_t)p); }
};

// Any bits value other than 63 selects P50, so a new value in the size tables needs its own case
// here or the row's label will not match its modulus.
int64_t prime_of(const benchmark::State &state) {
  return state.range(1) == 63 ? P63 : P50;
}

void BM_mul(benchmark::State &state) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row = row_name("polmul64s", state);
  zpbench::Random rng(row);
  Mod mod(p);
  // Declarators are initialised left to right, so a is drawn before b. The product of two
  // polynomials of degree n has 2n + 1 coefficients: 17 for n = 8.
  Poly a = random_poly(rng, n, p), b = random_poly(rng, n, p),
       c(2 * (size_t)n + 1), f(2 * (size_t)n + 1);
  zpbench::compare(
      state, row, "FLINT _nmod_poly_mul",
      [&] {
        benchmark::DoNotOptimize(
            polmul64s(a.data(), b.data(), c.data(), n, n, p));
        // Nothing reads c until the timing is over; the clobber makes the compiler treat the
        // stores as observed.
        benchmark::ClobberMemory();
      },
      [&] {
        // FLINT takes lengths where our routine takes degrees, hence n + 1.
        _nmod_poly_mul((mp_ptr)f.data(), (mp_srcptr)a.data(), n + 1,
                       (mp_srcptr)b.data(), n + 1, mod.m);
        benchmark::ClobberMemory();
      });
  // The comparison is exact, entry by entry, so both sides must deliver fully reduced residues in
  // [0, p).
  if (c != f) state.SkipWithError("results differ");
}

void BM_sqr(benchmark::State &state) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row = row_name("polsqr64s", state);
  zpbench::Random rng(row);
  Mod mod(p);
  Poly a = random_poly(rng, n, p), c(2 * (size_t)n + 1), f(2 * (size_t)n + 1);
  // FLINT 2.9 has no separate squaring entry: its product spots equal
  // operands itself.
  zpbench::compare(
      state, row, "FLINT _nmod_poly_mul",
      [&] {
        benchmark::DoNotOptimize(polsqr64s(a.data(), c.data(), n, p));
        benchmark::ClobberMemory();
      },
      [&] {
        _nmod_poly_mul((mp_ptr)f.data(), (mp_srcptr)a.data(), n + 1,
                       (mp_srcptr)a.data(), n + 1, mod.m);
        benchmark::ClobberMemory();
      });
  if (c != f) state.SkipWithError("results differ");
}

// Degree 2n by degree n, random (non-monic) divisor.  Ours works in place,
// so both sides copy the dividend inside the loop.
void BM_div(benchmark::State &state) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row = row_name("poldiv64s", state);
  zpbench::Random rng(row);
  Mod mod(p);
  // With n = 8 the dividend has 17 coefficients, the remainder 8 (degree below n) and the quotient
  // 9 (degree 2n - n).
  Poly a = random_poly(rng, 2 * n, p), b = random_poly(rng, n, p), w(a.size()),
       wf(a.size()), q((size_t)n + 1), r((size_t)n);
  zpbench::compare(
      state, row, "FLINT _nmod_poly_divrem",
      [&] {
        // The division overwrites w, so without this copy the next call would divide the previous
        // result.
        memcpy(w.data(), a.data(), a.size() * sizeof(int64_t));
        benchmark::DoNotOptimize(poldiv64s(w.data(), b.data(), 2 * n, n, p));
        benchmark::ClobberMemory();
      },
      [&] {
        memcpy(wf.data(), a.data(), a.size() * sizeof(int64_t));
        _nmod_poly_divrem((mp_ptr)q.data(), (mp_ptr)r.data(),
                          (mp_srcptr)wf.data(), 2 * n + 1, (mp_srcptr)b.data(),
                          n + 1, mod.m);
        benchmark::ClobberMemory();
      });
  // Our result shares one array: the low n entries are the remainder and the n + 1 above them the
  // quotient. For n = 8 that is w[0..7] and w[8..16].
  if (Poly(w.begin(), w.begin() + n) != r || Poly(w.begin() + n, w.end()) != q)
    state.SkipWithError("results differ");
}

// Two random polynomials of degree n (coprime with high probability).
// Both inputs are copied inside the loop on both sides.
void BM_gcd(benchmark::State &state) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row = row_name("polgcd64s", state);
  zpbench::Random rng(row);
  Mod mod(p);
  Poly a = random_poly(rng, n, p), b = random_poly(rng, n, p);
  // g has n + 1 entries, enough for the largest possible gcd, that of two proportional inputs.
  Poly wa(a.size()), wb(b.size()), fa(a.size()), fb(b.size()), g(a.size());
  int d = 0;
  long lg = 0;
  zpbench::compare(
      state, row, "FLINT _nmod_poly_gcd",
      [&] {
        memcpy(wa.data(), a.data(), a.size() * sizeof(int64_t));
        memcpy(wb.data(), b.data(), b.size() * sizeof(int64_t));
        d = polgcd64s(wa.data(), wb.data(), n, n, p);
        benchmark::ClobberMemory();
      },
      [&] {
        memcpy(fa.data(), a.data(), a.size() * sizeof(int64_t));
        memcpy(fb.data(), b.data(), b.size() * sizeof(int64_t));
        lg = _nmod_poly_gcd((mp_ptr)g.data(), (mp_srcptr)fa.data(), n + 1,
                            (mp_srcptr)fb.data(), n + 1, mod.m);
        benchmark::ClobberMemory();
      });
  // FLINT returns a length and ours a degree, so coprime inputs give lg = 1 and d = 0. A gcd is
  // fixed only up to a constant factor, so the sizes are what is compared.
  if (lg != d + 1) state.SkipWithError("gcd degrees differ");
}

// x^(p-1) mod f for a random monic f.  FLINT's general binary powering
// takes the base x as a full-length operand; the specialised
// powmod_x_ui_preinv (inverse of rev(f) made outside the loop) is the
// second baseline.
void powmod_common(benchmark::State &state, bool x_preinv) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row =
      row_name(x_preinv ? "polpowmod64s vs x_preinv" : "polpowmod64s", state);
  zpbench::Random rng(row);
  // The initialiser {0, 1} is the polynomial x. A residue modulo f has at most n coefficients, and
  // the product of two such has 2n - 1, the size of w: 31 for n = 16.
  Poly f = random_poly(rng, n, p, true), x = {0, 1}, c((size_t)n),
       w(2 * (size_t)n - 1);
  nmod_poly_t F, X, R, Finv;
  nmod_poly_init(F, (mp_limb_t)p);
  nmod_poly_init(X, (mp_limb_t)p);
  nmod_poly_init(R, (mp_limb_t)p);
  nmod_poly_init(Finv, (mp_limb_t)p);
  for (int i = 0; i <= n; i++)
    nmod_poly_set_coeff_ui(F, i, (mp_limb_t)f[(size_t)i]);
  nmod_poly_set_coeff_ui(X, 1, 1);
  // The reversal must precede the series inversion, which needs an invertible constant term. That
  // term is the leading coefficient of f, which is 1 because f was drawn monic.
  nmod_poly_reverse(Finv, F, n + 1);
  nmod_poly_inv_series(Finv, Finv, n + 1);
  // Room for the n coefficients of a residue is reserved before timing starts.
  nmod_poly_fit_length(R, n);
  int d = 0;
  zpbench::compare(
      state, row,
      x_preinv ? "FLINT powmod_x_ui_preinv" : "FLINT powmod_ui_binexp",
      [&] {
        d = polpowmod64s(x.data(), p - 1, f.data(), 1, n, c.data(), w.data(),
                         p);
        benchmark::ClobberMemory();
      },
      [&] {
        // Both branches leave their result in R, so one check below serves either baseline; the
        // test itself costs one branch per powering.
        if (x_preinv)
          nmod_poly_powmod_x_ui_preinv(R, (ulong)(p - 1), F, Finv);
        else
          nmod_poly_powmod_ui_binexp(R, X, (ulong)(p - 1), F);
        benchmark::ClobberMemory();
      });
  // Degrees are compared first, then coefficients 0 to d; the first mismatch ends the loop.
  bool same = nmod_poly_degree(R) == d;
  for (int i = 0; same && i <= d; i++)
    same = nmod_poly_get_coeff_ui(R, i) == (mp_limb_t)c[(size_t)i];
  if (!same) state.SkipWithError("results differ");
  // SkipWithError does not leave the function, so these releases also run after a mismatch.
  nmod_poly_clear(F);
  nmod_poly_clear(X);
  nmod_poly_clear(R);
  nmod_poly_clear(Finv);
}
void BM_powmod_x(benchmark::State &state) { powmod_common(state, false); }
// The label differs from the plain row's, so this row has its own seed and its own f.
void BM_powmod_x_vs_preinv(benchmark::State &state) {
  powmod_common(state, true);
}

void BM_eval(benchmark::State &state) {
  int n = (int)state.range(0);
  int64_t p = prime_of(state);
  const std::string row = row_name("poleval64s", state);
  zpbench::Random rng(row);
  Mod mod(p);
  Poly a = random_poly(rng, n, p);
  int64_t x = rng.residue(p);
  int64_t v = 0;
  mp_limb_t vf = 0;
  zpbench::compare(
      state, row, "FLINT _nmod_poly_evaluate_nmod",
      [&] {
        v = poleval64s(a.data(), n, x, p);
        // The result is a scalar, so it is consumed directly; no array is written that would need
        // a clobber.
        benchmark::DoNotOptimize(v);
      },
      [&] {
        vf = _nmod_poly_evaluate_nmod((mp_srcptr)a.data(), n + 1, (mp_limb_t)x,
                                      mod.m);
        benchmark::DoNotOptimize(vf);
      });
  if ((mp_limb_t)v != vf) state.SkipWithError("results differ");
}

// The order {n, bits} must match range(0) and range(1) as read above. UseManualTime makes the
// library report the times handed to it instead of its own clock, and the iteration count is fixed
// at 40.
void sizes(benchmark::internal::Benchmark *b) {
  for (int bits : {63, 50})
    for (int n : {8, 32, 128, 512, 2048}) b->Args({n, bits});
  b->ArgNames({"n", "bits"})->UseManualTime()->Iterations(40);
}
// The exponent p - 1 costs about as many squarings modulo f as p has bits, so one call is far
// dearer than a product of the same degree.
void pow_sizes(benchmark::internal::Benchmark *b) {
  for (int bits : {63, 50})
    for (int n : {16, 64, 256}) b->Args({n, bits});
  b->ArgNames({"n", "bits"})->UseManualTime()->Iterations(40);
}
void eval_sizes(benchmark::internal::Benchmark *b) {
  for (int bits : {63, 50}) b->Args({1000, bits});
  b->ArgNames({"n", "bits"})->UseManualTime()->Iterations(40);
}

// These registrations run during static initialisation, before main, and exist only when FLINT is
// built in.
BENCHMARK(BM_mul)->Apply(sizes);
BENCHMARK(BM_sqr)->Apply(sizes);
BENCHMARK(BM_div)->Apply(sizes);
BENCHMARK(BM_gcd)->Apply(sizes);
BENCHMARK(BM_powmod_x)->Apply(pow_sizes);
BENCHMARK(BM_powmod_x_vs_preinv)->Apply(pow_sizes);
BENCHMARK(BM_eval)->Apply(eval_sizes);

#endif  // ZP_HAVE_FLINT

}  // namespace

int main(int argc, char **argv) {
#ifndef ZP_HAVE_FLINT
  // Sent to stderr so that it stays out of the report on stdout.
  fprintf(stderr, "bench_poly: built without FLINT, nothing to compare\n");
#endif
  return zpbench::run(argc, argv, "dense polynomials against FLINT 2.9");
}
