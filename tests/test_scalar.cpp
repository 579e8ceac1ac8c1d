// Scalar residues modulo p: named edge cases, then every routine against a
// plain unsigned __int128 reference on random residues at small and large p.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>

#include <numeric>

#include "rng.h"
#include "zpoly64.h"

namespace {

typedef unsigned __int128 u128;
using zptest::P63;

int64_t neg2(int64_t a, int64_t, int64_t p) { return neg64s(a, p); }
int64_t inv2(int64_t a, int64_t, int64_t p) { return modinv64s(a, p); }
int64_t mulmod3(int64_t a, int64_t b, int64_t m) {
  return (int64_t)mulmod64((UINT64)a, (UINT64)b, (UINT64)m);
}
int64_t min2(int64_t a, int64_t b, int64_t) { return min32s((int)a, (int)b); }
int64_t max2(int64_t a, int64_t b, int64_t) { return max32s((int)a, (int)b); }

struct Case {
  const char *name;
  int64_t (*f)(int64_t, int64_t, int64_t);
  int64_t a, b, p;  // b is the exponent for powmod64s, unused for 2-argument
  int64_t want;
};

// (2^64 - 1)^2 mod (2^63 - 25): a "negative residue" read as an unsigned word.
const int64_t ALL_ONES_SQUARED_MOD_P63 =
    (int64_t)((u128) ~(uint64_t)0 * ~(uint64_t)0 % (uint64_t)P63);

TEST(Scalar, NamedCases) {
  const Case cases[] = {
      {"add: P-1 + P-1", add64s, P63 - 1, P63 - 1, P63, P63 - 2},
      {"add: sum exactly p", add64s, 3, 4, 7, 0},
      {"add: zeros", add64s, 0, 0, 7, 0},
      {"sub: 0 - (P-1)", sub64s, 0, P63 - 1, P63, 1},
      {"sub: borrow", sub64s, 2, 5, 7, 4},
      {"sub: equal operands", sub64s, 5, 5, 7, 0},
      {"neg: zero stays 0, not p", neg2, 0, 0, 7, 0},
      {"neg: 3 mod 7", neg2, 3, 0, 7, 4},
      {"neg: P-1", neg2, P63 - 1, 0, P63, 1},
      {"mul: (P-1)^2, 126-bit product", mul64s, P63 - 1, P63 - 1, P63, 1},
      {"mulmod64: (P-1)^2", mulmod3, P63 - 1, P63 - 1, P63, 1},
      {"mul: high word >= p still exact", mul64s, -1, -1, P63,
       ALL_ONES_SQUARED_MOD_P63},
      {"mulmod64: high word >= m still exact", mulmod3, -1, -1, P63,
       ALL_ONES_SQUARED_MOD_P63},
      {"mulmod64: modulus 2^64 - 1", mulmod3, -2, -2, -1, 1},
      {"inv: 3 mod 7", inv2, 3, 0, 7, 5},
      {"inv: unreduced a", inv2, 10, 0, 7, 5},
      {"inv: zero has none", inv2, 0, 0, 7, 0},
      {"inv: gcd 3, none", inv2, 6, 0, 9, 0},
      {"inv: P-1 is its own inverse", inv2, P63 - 1, 0, P63, P63 - 1},
      {"inv: p = 1 gives 0", inv2, 12345, 0, 1, 0},
      {"inv: p = 1, a = 0", inv2, 0, 0, 1, 0},
      {"inv: p = 0, a = 1", inv2, 1, 0, 0, 1},
      {"inv: p = 0, a = 5", inv2, 5, 0, 0, 0},
      {"inv: negative a, last remainder -1", inv2, -1, 0, 5, 0},
      {"inv: negative a, last remainder +1", inv2, -2, 0, 5, 2},
      {"pow: 0^0 = 1", powmod64s, 0, 0, 7, 1},
      {"pow: n = 0 with p = 1", powmod64s, 5, 0, 1, 1},
      {"pow: n = 1 lifts a negative base", powmod64s, -2, 1, 7, 5},
      {"pow: n = 1 returns a unreduced", powmod64s, 9, 1, 7, 9},
      {"pow: negative exponent gives 1", powmod64s, 2, -3, 7, 1},
      {"pow: negative base", powmod64s, -3, 5, 7, 2},
      {"pow: base -p", powmod64s, -7, 3, 7, 0},
      {"pow: Fermat at P63", powmod64s, 2, P63 - 1, P63, 1},
      {"pow: p = 1, n >= 2", powmod64s, 0, 5, 1, 0},
      {"min: signed comparison", min2, -1, 0, 0, -1},
      {"max: signed comparison", max2, -1, 0, 0, 0},
      {"min: extremes", min2, INT_MIN, INT_MAX, 0, INT_MIN},
      {"max: extremes", max2, INT_MIN, INT_MAX, 0, INT_MAX},
  };
  for (const Case &c : cases) EXPECT_EQ(c.f(c.a, c.b, c.p), c.want) << c.name;
}

// A zero modulus faults like a hardware division by zero (SIGFPE), also on
// the branch that first reduces a high word at or above the modulus.  The
// sanitizer runtimes catch SIGFPE, so the child restores the default first.
volatile uint64_t sink;
TEST(ScalarDeathTest, ZeroModulusRaisesSigfpe) {
  EXPECT_EXIT((signal(SIGFPE, SIG_DFL), sink = (uint64_t)mul64s(3, 5, 0)),
              testing::KilledBySignal(SIGFPE), "");
  EXPECT_EXIT((signal(SIGFPE, SIG_DFL), sink = mulmod64(~0ull, ~0ull, 0)),
              testing::KilledBySignal(SIGFPE), "");
}

// ---- reference -------------------------------------------------------------

int64_t ref_mul(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}

// Left-to-right binary powering, a different order from the library's.
int64_t ref_pow(int64_t a, uint64_t n, int64_t p) {
  int64_t r = 1 % p;
  for (int i = 63; i >= 0; --i) {
    r = ref_mul(r, r, p);
    if ((n >> i) & 1) r = ref_mul(r, a, p);
  }
  return r;
}

class ScalarRandom : public testing::TestWithParam<int64_t> {
 protected:
  ScalarRandom() : rng(0x5ca1a4ull ^ (uint64_t)GetParam()) {}
  zptest::Rng rng;
};

TEST_P(ScalarRandom, AddSubNegMulMatchReference) {
  const int64_t p = GetParam();
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  for (int i = 0; i < 20000; ++i) {
    int64_t a = rng.residue(p), b = rng.residue(p);
    ASSERT_EQ(add64s(a, b, p), (int64_t)(((u128)a + b) % (uint64_t)p))
        << a << " + " << b;
    ASSERT_EQ(sub64s(a, b, p), (int64_t)(((u128)a + (p - b)) % (uint64_t)p))
        << a << " - " << b;
    ASSERT_EQ(neg64s(a, p), (p - a) % p) << "-" << a;
    ASSERT_EQ(mul64s(a, b, p), ref_mul(a, b, p)) << a << " * " << b;
    ASSERT_EQ(mulmod64((uint64_t)a, (uint64_t)b, (uint64_t)p),
              (uint64_t)ref_mul(a, b, p))
        << a << " * " << b;
  }
}

// Products of arbitrary words, high word at or above the modulus included:
// both multiplications still return the exact remainder.
TEST_P(ScalarRandom, MulOfAnyWordsIsExact) {
  const int64_t p = GetParam();
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  for (int i = 0; i < 20000; ++i) {
    uint64_t a = rng.word(), b = rng.word();
    ASSERT_EQ(mul64s((int64_t)a, (int64_t)b, p), ref_mul(a, b, p))
        << a << " * " << b;
    ASSERT_EQ(mulmod64(a, b, (uint64_t)p), (uint64_t)ref_mul(a, b, p))
        << a << " * " << b;
  }
}

TEST_P(ScalarRandom, InverseIsInverse) {
  const int64_t p = GetParam();
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  for (int i = 0; i < 20000; ++i) {
    // Unreduced a half of the time: a need not be below p.
    int64_t a = (i & 1) ? rng.residue(p) : (int64_t)(rng.word() >> 1);
    int64_t inv = modinv64s(a, p);
    if (a % p == 0) {
      ASSERT_EQ(inv, 0) << "a=" << a;
    } else {
      ASSERT_GE(inv, 1) << "a=" << a;
      ASSERT_LT(inv, p) << "a=" << a;
      ASSERT_EQ(ref_mul(a % p, inv, p), 1) << "a=" << a;
    }
  }
}

TEST_P(ScalarRandom, PowerMatchesReference) {
  const int64_t p = GetParam();
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  for (int i = 0; i < 2000; ++i) {
    int64_t a = rng.residue(p);
    int64_t n = (int64_t)(rng.word() >> 1);
    if (n < 2) n += 2;  // n <= 1 are the named cases
    // A base in [-p, 0) stands for a - p.
    int64_t base = (i & 1) ? a - p : a;
    ASSERT_EQ(powmod64s(base, n, p), ref_pow(a, (uint64_t)n, p))
        << base << "^" << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Primes, ScalarRandom,
                         testing::Values(INT64_C(3), INT64_C(101), zptest::P32,
                                         zptest::P62, zptest::P63));

// A composite modulus: the inverse exists exactly when gcd(a, m) = 1.
TEST(Scalar, InverseModuloCompositeFollowsGcd) {
  zptest::Rng rng(0x636f6d70ull);
  SCOPED_TRACE(testing::Message() << "ZP_TEST_SEED=" << rng.seed());
  const int64_t moduli[] = {9, 1000, INT64_C(1) << 62, (INT64_C(1) << 62) - 1,
                            INT64_MAX};
  for (int64_t m : moduli)
    for (int i = 0; i < 5000; ++i) {
      int64_t a = (int64_t)(rng.word() >> 1);
      int64_t inv = modinv64s(a, m);
      if (std::gcd(a, m) != 1) {
        ASSERT_EQ(inv, 0) << "a=" << a << " m=" << m;
      } else {
        ASSERT_EQ(ref_mul(a % m, inv, m), 1) << "a=" << a << " m=" << m;
        ASSERT_LT(inv, m);
        ASSERT_GE(inv, 1);
      }
    }
}

}  // namespace
