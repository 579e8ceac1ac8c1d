// Broken input: a modulus that is not prime, so that some leading
// coefficients have no inverse, and arrays whose top word is 0 although
// their stated degree says otherwise.  Every routine that inverts or divides
// must return on such input, touch no word outside the stated sizes (every
// array lies against a guard page, after its last word or, for odd seeds,
// before its first), and give the fallback its contract documents.  Where
// only units are met along the way the result is exact over Z_p even for a
// composite p, and is compared with plain references.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

using namespace zptest;

namespace {

// 15 = 3 * 5; 2^62, where every even residue lacks an inverse;
// 2^62 + 1 = 5 * 5581 * 8681 * 49477 * 384773;
// 2^63 - 1 = 7^2 * 73 * 127 * 337 * 92737 * 649657; and the prime 2^63 - 25,
// at which only a zero top word breaks the input.
const int64_t kModuli[] = {15, INT64_C(1) << 62, (INT64_C(1) << 62) + 1,
                           INT64_MAX, P63};
const int kDegrees[] = {1, 2, 5, 13, 48};  // 48: the AVX2 kernels' sizes
const int kSeeds = 2;
constexpr int64_t kFill = -3;  // words a routine has not written

// Inverse of a modulo m >= 2 by extended Euclid on 128-bit integers; 0 when
// gcd(a, m) != 1.
int64_t inv_any(int64_t a, int64_t m) {
  __int128 r0 = m, r1 = a % m, s0 = 0, s1 = 1;
  while (r1 != 0) {
    __int128 q = r0 / r1, t = r0 - q * r1;
    r0 = r1, r1 = t;
    t = s0 - q * s1;
    s0 = s1, s1 = t;
  }
  if (r0 != 1) return 0;
  return (int64_t)((s0 % m + m) % m);
}
bool unit(int64_t a, int64_t p) { return inv_any(a, p) != 0; }

// A made monic as monic64s documents it: scaled by the inverse of its top
// word, or x^deg when that has none.
Poly monic_any(Poly a, int64_t p) {
  if (a.empty() || a.back() == 1) return a;
  int64_t u = inv_any(a.back(), p);
  for (auto &c : a) c = ref_mulmod(c, u, p);
  a.back() = 1;
  return a;
}

// Long division by b of stated degree dB >= 0, laid out as poldiv64s leaves
// it: the remainder in a[0 .. dB-1], the quotient in a[dB .. dA].  A top
// word without inverse gives the quotient 0.
Poly ref_divide(Poly a, const Poly &b, int64_t p) {
  const int dA = deg(a), dB = deg(b);
  const int64_t u = inv_any(b[(size_t)dB], p);
  for (int i = dA; i >= dB; i--) {
    int64_t q = ref_mulmod(a[(size_t)i], u, p);
    for (int j = 0; j < dB; j++) {
      int64_t &c = a[(size_t)(i - dB + j)];
      c = ref_sub(c, ref_mulmod(q, b[(size_t)j], p), p);
    }
    a[(size_t)i] = q;
  }
  return a;
}

Poly ref_subp(const Poly &a, Poly b, int64_t p) {
  for (auto &c : b) c = c == 0 ? 0 : p - c;
  return ref_addp(a, b, p);
}

// Euclid from deg r0 >= deg r1, carrying the cofactors: (r0, u0) and
// (r1, u1) step down until deg r1 < stop.  False as soon as a divisor's top
// word has no inverse.
struct Euclid {
  Poly r0, r1, u0, u1;
};
bool ref_euclid(Euclid &e, int stop, int64_t p) {
  while (deg(e.r1) >= stop) {
    if (!unit(e.r1.back(), p)) return false;
    const long dB = deg(e.r1);
    Poly d = ref_divide(e.r0, e.r1, p);
    Poly q = trimmed(Poly(d.begin() + dB, d.end()));
    e.r0 = e.r1, e.r1 = trimmed(Poly(d.begin(), d.begin() + dB));
    Poly u = ref_subp(e.u0, ref_mul(q, e.u1, p), p);
    e.u0 = e.u1, e.u1 = u;
  }
  return true;
}

// One run: the modulus, the degree, whether input polynomials get a zero
// top word, where the guard pages go, and the generator of the inputs.
struct Ctx {
  int64_t p;
  int d;
  bool zero_top;
  bool before;
  Rng &rng;

  // Residues of stated degree k; the top word is 0 for broken runs and
  // non-zero otherwise.
  Poly poly(int k) {
    Poly a((size_t)(k + 1));
    for (auto &c : a) c = rng.residue(p);
    if (k >= 0) a[(size_t)k] = zero_top ? 0 : 1 + (int64_t)rng.below(p - 1);
    return a;
  }
  // n words against a guard page, v first and kFill after it.
  std::unique_ptr<Guarded> arr(size_t n, const Poly &v = Poly()) const {
    std::unique_ptr<Guarded> g(new Guarded(n, before, kFill));
    for (size_t i = 0; i < v.size() && i < n; i++) (*g)[i] = v[i];
    return g;
  }
};

Poly words(Guarded &g, int from, int to) {
  Poly w;
  for (int i = from; i <= to; i++) w.push_back(g[(size_t)i]);
  return w;
}

// Checks that a[0 .. e] is a monic polynomial of residues.
void expect_monic_residues(Guarded &a, int e, int64_t p) {
  if (e < 0) return;
  EXPECT_EQ(a[(size_t)e], 1);
  for (int i = 0; i < e; i++) {
    EXPECT_GE(a[(size_t)i], 0);
    EXPECT_LT(a[(size_t)i], p);
  }
}

void berlekamp_massey(Ctx &c) {
  int n = 2 * c.d + (int)c.rng.below(2);
  Poly S((size_t)n);
  if (c.rng.below(2)) {  // power sums of fewer nodes than t: a recurrence
    int tau = 1 + (int)c.rng.below((uint64_t)c.d);
    Poly V(tau), X(tau);
    for (auto &v : V) v = c.rng.residue(c.p);
    for (auto &x : X) x = c.rng.residue(c.p);
    for (int j = 0; j < tau; j++) {
      int64_t w = X[(size_t)j];
      for (int k = 0; k < n; k++) {
        S[(size_t)k] = ref_add(S[(size_t)k], w, c.p);
        w = ref_mulmod(w, V[(size_t)j], c.p);
      }
    }
  } else {
    for (auto &s : S) s = c.rng.residue(c.p);
  }
  int m = n;  // the contract's t counts the terms left after trailing zeros
  while (m > 0 && S[(size_t)m - 1] == 0) m--;
  const int t = m / 2;
  auto s = c.arr((size_t)n, S), L = c.arr((size_t)t + 1),
       W = c.arr((size_t)(6 * t + 3));
  int e = BerlekampMassey64s(s->data(), n, L->data(), W->data(), c.p);
  ASSERT_GE(e, -1);
  ASSERT_LE(e, t);
  expect_monic_residues(*L, e, c.p);

  // x^(2t) against the first 2t terms reversed, down to degree < t.
  Euclid r{Poly((size_t)(2 * t + 1), 0), Poly(), Poly(), Poly{1}};
  if (t > 0) r.r0.back() = 1;
  for (int k = 0; k < 2 * t; k++) r.r1.push_back(S[(size_t)(2 * t - 1 - k)]);
  r.r1 = trimmed(r.r1);
  if (r.r1.empty()) {  // no two terms left, or those used all zero
    EXPECT_EQ(e, -1);
  } else if (ref_euclid(r, t, c.p)) {
    Poly want = monic_any(r.u1, c.p);
    ASSERT_EQ(e, deg(want));
    EXPECT_EQ(words(*L, 0, e), want);
  }
}

struct Row {
  const char *name;
  bool has_top;  // takes polynomials, so a zero top word breaks it
  int max_degree;
  std::function<void(Ctx &)> run;
};

TEST(BrokenInput, EveryRoutineReturnsWithItsFallback) {
  const Row rows[] = {
      {"BerlekampMassey64s", false, 48, berlekamp_massey},
  };
  uint64_t row_seed = 0xb40c;
  for (const Row &row : rows) {
    Rng rng(row_seed++);
    for (int64_t p : kModuli)
      for (int d : kDegrees)
        for (int zero_top = 0; zero_top < 2; zero_top++)
          for (int s = 0; s < kSeeds; s++) {
            if (d > row.max_degree || (zero_top && !row.has_top)) continue;
            SCOPED_TRACE(testing::Message()
                         << row.name << " p=" << p << " d=" << d
                         << " zero_top=" << zero_top << " s=" << s
                         << " row seed=" << rng.seed());
            Ctx c{p, d, zero_top != 0, (s & 1) != 0, rng};
            row.run(c);
            if (testing::Test::HasFatalFailure()) return;
          }
  }
}

}  // namespace
