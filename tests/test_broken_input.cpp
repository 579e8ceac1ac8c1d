// Broken input: a modulus that is not prime, so that some leading
// coefficients have no inverse, and arrays whose top word is 0 although
// their stated degree says otherwise.  Every routine that inverts or divides
// must return on such input, touch no word outside the stated sizes (every
// array lies against a guard page, after its last word or, for odd seeds,
// before its first), and give the fallback its contract documents.  Where
// only units are met along the way the result is exact over Z_p even for a
// composite p, and is compared with plain references.
#include <gtest/gtest.h>

#include <algorithm>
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

void scalars(Ctx &c) {
  for (int k = 0; k < 32; k++) {
    int64_t a = c.rng.residue(c.p);
    EXPECT_EQ(modinv64s(a, c.p), inv_any(a, c.p)) << "a=" << a;
    int64_t n = k < 3 ? k : (int64_t)(c.rng.next() >> (1 + c.rng.below(62)));
    int64_t b = a - (int64_t)c.rng.below(2) * c.p;  // in [-p, p)
    // n = 1 gives b + p for a negative b: a again.
    int64_t want = n == 1 ? a : ref_powmod(a, (uint64_t)n, c.p);
    EXPECT_EQ(powmod64s(b, n, c.p), want) << "b=" << b << " n=" << n;
  }
}

void monic(Ctx &c) {
  Poly a = c.poly(c.d);
  auto A = c.arr(a.size(), a);
  monic64s(A->data(), c.d, c.p);
  EXPECT_EQ(words(*A, 0, c.d), monic_any(a, c.p));
}

void division(Ctx &c) {
  const int dB = c.d, dA = 2 * c.d - (int)c.rng.below(2);
  Poly a = c.poly(dA), b = c.poly(dB);
  auto A = c.arr(a.size(), a), B = c.arr(b.size(), b);
  int r = poldiv64s(A->data(), B->data(), dA, dB, c.p);
  Poly want = ref_divide(a, b, c.p);
  EXPECT_EQ(words(*A, 0, dA), want);
  EXPECT_EQ(r, deg(trimmed(Poly(want.begin(), want.begin() + dB))));
}

void gcd(Ctx &c) {
  const int dA = c.d, dB = c.d + 1 - (int)c.rng.below(3);
  Poly a = c.poly(dA), b = c.poly(dB);
  if (c.rng.below(2)) {  // x - v times the words above x^0, in place
    int64_t v = c.rng.residue(c.p);
    for (Poly *f : {&a, &b}) {
      if (f->size() < 2) continue;
      (*f)[0] = 0;
      for (size_t i = 0; i + 1 < f->size(); i++)
        (*f)[i] = ref_sub((*f)[i], ref_mulmod(v, (*f)[i + 1], c.p), c.p);
    }
  }
  auto A = c.arr(a.size(), a), B = c.arr(b.size(), b);
  int g = 0;
  captured_stdout([&] { g = polgcd64s(A->data(), B->data(), dA, dB, c.p); });
  ASSERT_GE(g, 0);
  ASSERT_LE(g, dA);
  expect_monic_residues(*A, g, c.p);
  Euclid e{dB > dA ? b : a, dB > dA ? a : b, Poly(), Poly()};
  if (ref_euclid(e, 0, c.p)) {
    Poly want = monic_any(e.r0, c.p);
    ASSERT_EQ(g, deg(want));
    EXPECT_EQ(words(*A, 0, g), want);
  }
}

// A mod B as poldiv64s's remainder, B of stated degree dB >= 0.
Poly reduce(const Poly &a, const Poly &b, int64_t p) {
  if (deg(a) < deg(b)) return trimmed(a);
  Poly d = ref_divide(a, b, p);
  return trimmed(Poly(d.begin(), d.begin() + deg(b)));
}

void power(Ctx &c) {
  const int dB = c.d, dA = (int)c.rng.below(2 * (uint64_t)c.d + 1);
  Poly a = c.poly(dA), b = c.poly(dB);
  int64_t n = 1 + (int64_t)(c.rng.next() >> (1 + c.rng.below(63)));
  auto A = c.arr(a.size(), a), B = c.arr(b.size(), b);
  auto C = c.arr((size_t)dB), W = c.arr((size_t)(2 * dB - 1));
  int e =
      polpowmod64s(A->data(), n, B->data(), dA, dB, C->data(), W->data(), c.p);
  ASSERT_LT(e, dB);
  // Right to left, while the routine goes left to right: both are A^n in
  // the ring that poldiv64s's remainder defines (Z_p[x] / B, or Z_p[x] /
  // x^dB when B's top word has no inverse).
  Poly base = reduce(a, b, c.p), want;
  bool first = true;
  for (uint64_t k = (uint64_t)n; k != 0; k >>= 1) {
    if (k & 1) {
      want = first ? base : reduce(ref_mul(want, base, c.p), b, c.p);
      first = false;
    }
    base = reduce(ref_mul(base, base, c.p), b, c.p);
  }
  EXPECT_EQ(trimmed(words(*C, 0, e)), want) << "n=" << n;
}

void roots(Ctx &c) {
  Poly a = c.poly(c.d);
  if (c.rng.below(2)) a[0] = 0;  // the root 0 and the shifted cofactor
  auto A = c.arr(a.size(), a), V = c.arr((size_t)c.d),
       W = c.arr((size_t)(3 * c.d - 1));
  int n = -1;
  captured_stdout(
      [&] { n = polroots64s(A->data(), c.d, V->data(), W->data(), c.p); });
  EXPECT_GE(n, 0);
  EXPECT_LE(n, c.d);
}

void split(Ctx &c) {
  std::vector<int64_t> v = distinct_residues(c.rng, c.d, c.p, 1);
  Poly a = ref_from_roots(v, c.p);
  if (c.zero_top) a.back() = 0;
  auto A = c.arr(a.size(), a), V = c.arr((size_t)c.d),
       W = c.arr((size_t)(3 * c.d - 1));
  seed = 1;
  mult = 6364136223846793003ull;
  captured_stdout(
      [&] { polsplit64s(A->data(), c.d, V->data(), W->data(), c.p); });
  if (c.p == P63 && !c.zero_top) {  // valid input: every root, any order
    Poly got = words(*V, 0, c.d - 1);
    std::sort(got.begin(), got.end());
    std::sort(v.begin(), v.end());
    EXPECT_EQ(got, v);
  }
}

// Nodes with repeats and zeros; Q(V[j]) = prod over i != j of V[j] - V[i]
// stops the solver at its first zero and gives 0 wherever it has no
// inverse.
void vandermonde(Ctx &c) {
  const int n = c.d;
  Poly v((size_t)n), S((size_t)n);
  for (int j = 0; j < n; j++) {  // one in eight 0, one in eight a repeat
    uint64_t k = c.rng.below(8);
    v[(size_t)j] = k == 0            ? 0
                   : k == 1 && j > 0 ? v[(size_t)j - 1]
                                     : c.rng.residue(c.p);
  }
  for (auto &x : S) x = c.rng.residue(c.p);
  const int k0 = (int)c.rng.below(7) - 3;
  auto V = c.arr(v.size(), v), s = c.arr(S.size(), S), X0 = c.arr((size_t)n),
       X = c.arr((size_t)n), M = c.arr((size_t)n + 1), Q = c.arr((size_t)n + 1);
  captured_stdout([&] {
    VandermondeSolve64s(V->data(), s->data(), n, X0->data(), M->data(),
                        Q->data(), 0, c.p);
    VandermondeSolve64s(V->data(), s->data(), n, X->data(), M->data(),
                        Q->data(), k0, c.p);
  });
  EXPECT_EQ(words(*M, 0, n), ref_from_roots(v, c.p));
  int j0 = n;
  bool units = true;
  for (int j = 0; j < n && j0 == n; j++) {
    int64_t q = 1;
    for (int i = 0; i < n; i++)
      if (i != j)
        q = ref_mulmod(q, ref_sub(v[(size_t)j], v[(size_t)i], c.p), c.p);
    if (q == 0) {
      j0 = j;
    } else if (!unit(q, c.p)) {
      units = false;
      EXPECT_EQ((*X0)[(size_t)j], 0) << j;
    }
  }
  for (int j = j0; j < n; j++) {  // unwritten from the first zero on
    EXPECT_EQ((*X0)[(size_t)j], kFill);
    EXPECT_EQ((*X)[(size_t)j], kFill);
  }
  for (int j = 0; j < j0; j++) {  // X[j] = X0[j] V[j]^-k0, 0 for no inverse
    int64_t x = v[(size_t)j],
            f = k0 < 0 ? ref_powmod(x, (uint64_t)-k0, c.p)
                       : ref_powmod(inv_any(x, c.p), (uint64_t)k0, c.p);
    EXPECT_EQ((*X)[(size_t)j], ref_mulmod((*X0)[(size_t)j], f, c.p)) << j;
  }
  if (j0 == n && units) {  // an invertible matrix: the power sums come back
    EXPECT_EQ(power_sums(v, words(*X0, 0, n - 1), 0, n, c.p), S);
  }
}

void linear(Ctx &c) {
  Poly a = c.poly(c.d);
  const int64_t x = c.rng.residue(c.p);
  auto A = c.arr(a.size(), a), Q = c.arr(a.size());
  int64_t r =
      poldiv164s(A->data(), c.d, x, Q->data(), c.p, recip1((UINT64)c.p));
  Poly q(a.size());  // synthetic division, q[d] = a[d] as documented
  q[(size_t)c.d] = a[(size_t)c.d];
  int64_t h = a[(size_t)c.d];
  for (int i = c.d - 1; i >= 0; i--) {
    q[(size_t)i] = h;
    h = ref_add(a[(size_t)i], ref_mulmod(h, x, c.p), c.p);
  }
  EXPECT_EQ(r, h);
  EXPECT_EQ(words(*Q, 0, c.d), q);
}

void submul(Ctx &c) {
  const int dA = c.d, dB = c.d - 1 + (int)c.rng.below(3);
  Poly a = c.poly(dA), b = c.poly(dB);
  const int64_t q1 = c.rng.residue(c.p), q0 = c.rng.residue(c.p);
  const size_t n = (size_t)std::max(dA, dB + 1) + 1;
  Poly want(n, 0);  // A - (q1 x + q0) B over the n words
  for (size_t i = 0; i < n; i++) {
    int64_t t = i < a.size() ? a[i] : 0;
    if (i < b.size()) t = ref_sub(t, ref_mulmod(q0, b[i], c.p), c.p);
    if (i >= 1 && i - 1 < b.size())
      t = ref_sub(t, ref_mulmod(q1, b[i - 1], c.p), c.p);
    want[i] = t;
  }
  for (int pre = 0; pre < 2; pre++) {
    SCOPED_TRACE(pre ? "polsubmulP" : "polsubmul");
    auto A = c.arr(n, a), B = c.arr(b.size(), b);
    int e = 0;
    captured_stdout([&] {
      e = pre ? polsubmulP(A->data(), B->data(), q1, q0, dA, dB, c.p,
                           recip1((UINT64)c.p))
              : polsubmul(A->data(), B->data(), q1, q0, dA, dB, c.p);
    });
    EXPECT_EQ(words(*A, 0, (int)n - 1), want);
    EXPECT_EQ(e, deg(trimmed(want)));
  }
}

void lambda(Ctx &c) {
  Poly v((size_t)c.d);
  for (auto &x : v) x = c.rng.residue(c.p);
  auto V = c.arr(v.size(), v), P = c.arr(v.size() + 1), W = c.arr(v.size() + 2);
  polLambda64s(V->data(), c.d, P->data(), W->data(), c.p);
  EXPECT_EQ(words(*P, 0, c.d), ref_from_roots(v, c.p));
}

void multieval(Ctx &c) {
  Poly a = c.poly(c.d), x(8);
  for (auto &e : x) e = c.rng.residue(c.p);
  auto A = c.arr(a.size(), a), X = c.arr(x.size(), x), Y = c.arr(x.size());
  polmultieval64s(A->data(), c.d, X->data(), Y->data(), 8, c.p);
  for (size_t i = 0; i < x.size(); i++)
    EXPECT_EQ((*Y)[i], ref_eval(a, x[i], c.p)) << "x=" << x[i];
}

struct Row {
  const char *name;
  bool has_top;  // takes polynomials, so a zero top word breaks it
  int max_degree;
  std::function<void(Ctx &)> run;
};

TEST(BrokenInput, EveryRoutineReturnsWithItsFallback) {
  const Row rows[] = {
      {"modinv64s, powmod64s", false, 1, scalars},
      {"monic64s", true, 48, monic},
      {"poldiv64s", true, 48, division},
      {"polgcd64s", true, 48, gcd},
      {"polpowmod64s", true, 13, power},
      {"polroots64s", true, 5, roots},
      {"polsplit64s", true, 2, split},
      {"VandermondeSolve64s", false, 48, vandermonde},
      {"poldiv164s", true, 48, linear},
      {"polsubmul, polsubmulP", true, 48, submul},
      {"polLambda64s", false, 48, lambda},
      {"polmultieval64s", true, 48, multieval},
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
