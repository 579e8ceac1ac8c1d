// poleval64s and its kernels (internal/eval_kernels.h, eval_avx2.h): the
// one Horner chain, the eight interleaved chains and the 32 chains in
// lanes of doubles (p from 3 to 2^50, on processors with AVX2), each called
// directly at every degree up to a few blocks past the crossover, against
// the unsigned __int128 Horner of polyref.h and against FLINT.  The chains'
// degrees cover every fill of the top block (1 to 8 coefficients, 1 to 32
// for the lanes) and both variants of the scalar step: the lazy one below
// 2^62 and the reduced one, which is right for any p and so is run at
// every prime.
#include <gtest/gtest.h>

#include <vector>

#include "guarded.h"
#include "internal/cpu.h"
#include "internal/eval_avx2.h"
#include "internal/eval_kernels.h"
#include "internal/thresholds.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using zptest::Guarded;
using zptest::Poly;
using zptest::ref_eval;
using zptest::Rng;

namespace {

const int64_t kPrimes[] = {2,           3,           5,           101,
                           zptest::P32, zptest::P50, zptest::P62, zptest::P63};

bool narrow(int64_t p) { return p < (INT64_C(1) << 62); }

// Every kernel that is right for (A, x, p): x < p for the chains, dA >= 1
// for the one chain.  The name goes into the failure message.
struct Kernel {
  const char *name;
  bool (*applies)(int dA, int64_t x, int64_t p);
  uint64_t (*eval)(const int64_t *A, int dA, int64_t x, int64_t p);
};

const Kernel kKernels[] = {
    {"poleval64s", [](int, int64_t, int64_t) { return true; },
     [](const int64_t *A, int dA, int64_t x, int64_t p) {
       return (uint64_t)poleval64s(A, dA, x, p);
     }},
    {"one chain", [](int dA, int64_t, int64_t) { return dA >= 1; },
     [](const int64_t *A, int dA, int64_t x, int64_t p) {
       return zp::eval_one_chain(A, dA, (uint64_t)x, (uint64_t)p);
     }},
    {"eight chains, lazy step",
     [](int dA, int64_t x, int64_t p) { return dA >= 0 && x < p && narrow(p); },
     [](const int64_t *A, int dA, int64_t x, int64_t p) {
       return zp::eval_eight_chains<true>(A, dA, (uint64_t)x, (uint64_t)p);
     }},
    {"eight chains, reduced step",
     [](int dA, int64_t x, int64_t p) { return dA >= 0 && x < p; },
     [](const int64_t *A, int dA, int64_t x, int64_t p) {
       return zp::eval_eight_chains<false>(A, dA, (uint64_t)x, (uint64_t)p);
     }},
    {"chains in lanes",
     [](int dA, int64_t x, int64_t p) {
       return dA >= 0 && x < p && zp::eval_in_lanes((uint64_t)p) &&
              zp::have_avx2_fma();
     },
     [](const int64_t *A, int dA, int64_t x, int64_t p) {
       return zp::eval_lanes(A, dA, (uint64_t)x, (uint64_t)p);
     }},
};

// Checks every applicable kernel on (a, x, p) against the reference.
void check_all(const Poly &a, int64_t x, int64_t p, const char *what,
               uint64_t seed) {
  const int dA = zptest::deg(a);
  const int64_t want = ref_eval(a, x, p);
  for (const Kernel &k : kKernels) {
    if (!k.applies(dA, x, p)) continue;
    ASSERT_EQ(k.eval(a.data(), dA, x, p), (uint64_t)want)
        << k.name << ", " << what << ": p=" << p << " dA=" << dA << " x=" << x
        << " seed=" << seed;
  }
}

// The degrees of the kernels' boundaries: each top-block fill, the
// crossover and either side of it, and a few long ones.
std::vector<int> boundary_degrees() {
  std::vector<int> ds;
  for (int d = 0; d <= 3 * 8 + zp::kEvalChainsMin; d++) ds.push_back(d);
  // The lanes' blocks of 32 and their crossover.
  for (int d :
       {31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 255, 1000, 4097})
    ds.push_back(d);
  return ds;
}

}  // namespace

TEST(PolyEvalKernels, Cases) {
  const int64_t P = zptest::P63, Q = zptest::P50;
  Poly ones(40, 1), big(40, P - 1), alt(41);
  for (size_t i = 0; i < alt.size(); i++) alt[i] = i % 2 ? P - 1 : 1;
  struct Row {
    const char *name;
    Poly a;
    int64_t x, p;
  } rows[] = {
      {"x = 0 leaves the constant", ones, 0, P},
      {"x = 1 sums the coefficients", big, 1, P},
      {"x = p - 1 alternates the signs", alt, P - 1, P},
      {"x = p is x = 0", ones, P, P},
      {"x = p + 1 is x = 1", big, P + 1, P},
      {"x = 2^63 - 1, far above p", Poly(40, Q - 1), INT64_MAX, Q},
      {"all p - 1 at p - 1, 50 bits", Poly(33, Q - 1), Q - 1, Q},
      {"all p - 1 at p - 1, just below 2^62", Poly(33, zptest::P62 - 1),
       zptest::P62 - 1, zptest::P62},
      {"p = 2 past the crossover", Poly(31, 1), 1, 2},
      {"p = 3 past the crossover", Poly(31, 2), 2, 3},
      {"zero coefficients below a lone top",
       Poly{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 5, 101},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    check_all(r.a, r.x, r.p, r.name, 0);
  }
}

TEST(PolyEvalKernels, RandomAgainstReference) {
  Rng rng(0x5eed61);
  for (int64_t p : kPrimes)
    for (int d : boundary_degrees())
      for (int t = 0; t < 3; t++) {
        Poly a = zptest::random_poly(rng, d, p, false);
        const int64_t x = t == 0 ? (int64_t)(rng.next() >> 1) : rng.residue(p);
        check_all(a, x, p, "random", rng.seed());
      }
}

// Every coefficient p - 1 keeps each lazy sum at the top of its bound.
TEST(PolyEvalKernels, AllCoefficientsMaximal) {
  for (int64_t p : kPrimes)
    for (int d : boundary_degrees()) {
      Poly a((size_t)d + 1, p - 1);
      for (int64_t x : {INT64_C(0), INT64_C(1), p - 1, p, INT64_MAX})
        check_all(a, x, p, "all p - 1", 0);
    }
}

#ifdef ZP_HAVE_FLINT
TEST(PolyEvalKernels, AgainstFlint) {
  Rng rng(0x5eed62);
  for (int64_t p : kPrimes) {
    nmod_t mod;
    nmod_init(&mod, (mp_limb_t)p);
    for (int t = 0; t < 40; t++) {
      const int d = (int)rng.below(3000);
      Poly a = zptest::random_poly(rng, d, p, t % 7 == 0);
      const int64_t x = rng.residue(p);
      const mp_limb_t want = _nmod_poly_evaluate_nmod(
          (mp_srcptr)a.data(), (slong)a.size(), (mp_limb_t)x, mod);
      ASSERT_EQ((mp_limb_t)poleval64s(a.data(), d, x, p), want)
          << "p=" << p << " d=" << d << " x=" << x << " seed=" << rng.seed();
    }
  }
}
#endif

// The chains read A[0 .. dA] and nothing else, whatever the fill of the
// top block: A ends (or begins) at an inaccessible page.
TEST(PolyEvalKernels, ReadsOnlyStatedWords) {
  const int64_t p = zptest::P50;
  for (bool before : {false, true})
    for (int d : boundary_degrees()) {
      Guarded A((size_t)d + 1, before, p - 1);
      Poly a((size_t)d + 1, p - 1);
      const int64_t x = p - 2;
      const int64_t want = ref_eval(a, x, p);
      EXPECT_EQ(poleval64s(A.data(), d, x, p), want) << d;
      EXPECT_EQ(
          zp::eval_eight_chains<true>(A.data(), d, (uint64_t)x, (uint64_t)p),
          (uint64_t)want)
          << d;
    }
}

// Many points over a polynomial long enough for the chains, Y = X included.
TEST(PolyEvalKernels, MultiEvalPastTheCrossover) {
  Rng rng(0x5eed63);
  for (int64_t p : {zptest::P50, zptest::P63}) {
    Poly a = zptest::random_poly(rng, 300, p);
    std::vector<int64_t> x(12), y(12, -1);
    for (auto &v : x) v = (int64_t)(rng.next() >> 1);
    x[0] = 0;
    x[1] = p - 1;
    polmultieval64s(a.data(), 300, x.data(), y.data(), 12, p);
    for (int i = 0; i < 12; i++)
      EXPECT_EQ(y[i], ref_eval(a, x[i], p)) << i << " seed=" << rng.seed();
    polmultieval64s(a.data(), 300, x.data(), x.data(), 12, p);
    EXPECT_EQ(x, y) << "Y = X";
  }
}
