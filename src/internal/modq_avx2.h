// Arithmetic modulo q < 2^50 (a transform prime, or the p of an
// evaluation) in double precision, on
// four lanes of AVX2 (with FMA) or on one double: residues are signed
// integers held exactly in doubles (|x| < 2^53, about 8q), so no lane ever
// leaves the floating-point unit between the load and the store.
//
// - reduce(x) = x - t q with t = round(x / q): |result| <= q / 2 + 1.
// - mulc(a, w) for a root w (|w| <= q / 2) with wq = w / q rounded: h + l
//   = a w exactly (l by an FMA), t = round(a wq) and a w - t q formed
//   exactly, since it is small.  The FMA rounds a wq + C only once, so t
//   is within 1/2 + |a w / q| 2^-53 of a w / q: |result| <= q / 2 + |a| / 16
//   (q < 2^50).
// - mulv(a, b) for two variables, t = round(h / q) within 1/2 +
//   |a b / q| 2^-52: |result| <= q / 2 + |a b| 2^-52, below 3q / 4 for
//   |a b| <= q^2 + q.
// Rounding adds and subtracts C = 1.5 * 2^52 (the quotient must be below
// 2^51 in magnitude), which the compiler keeps as written without
// -ffast-math.
//
// Every vector function needs avx2 and fma, which the caller checks
// (have_avx2_fma in cpu.h).
#ifndef ZPOLY64_INTERNAL_MODQ_AVX2_H
#define ZPOLY64_INTERNAL_MODQ_AVX2_H

#include <immintrin.h>

#include "internal/assert.h"
#include "internal/word.h"

#define ZP_TARGET_AVX2 __attribute__((target("avx2,fma")))

namespace zp {

typedef __m256d V4;

// The kernel keeps doubles in the driver's word arrays; every access to
// them goes through this type (or the vector intrinsics, which may alias).
typedef double AliasD __attribute__((may_alias));

constexpr double kRoundC = 6755399441055744.0;  // 1.5 * 2^52
constexpr double kTwo52 = 4503599627370496.0;   // 2^52

// The prime as doubles: q and 1 / q rounded.
struct PrimeV4 {
  V4 q, qinv;
  double sq, sqinv;
};

ZP_TARGET_AVX2 static inline PrimeV4 prime_v4(u64 q) {
  const double d = (double)q;
  return PrimeV4{_mm256_set1_pd(d), _mm256_set1_pd(1.0 / d), d, 1.0 / d};
}

// A root (|w| <= q / 2) and w / q rounded.
struct RootV4 {
  V4 w, wq;
};

struct RootD {
  double w, wq;
};

ZP_TARGET_AVX2 static inline RootV4 broadcast_root(RootD r) {
  return RootV4{_mm256_set1_pd(r.w), _mm256_set1_pd(r.wq)};
}

ZP_TARGET_AVX2 static inline V4 reduce_v4(V4 x, const PrimeV4 &m) {
  const V4 c = _mm256_set1_pd(kRoundC);
  V4 t = _mm256_sub_pd(_mm256_fmadd_pd(x, m.qinv, c), c);
  return _mm256_fnmadd_pd(t, m.q, x);
}

ZP_TARGET_AVX2 static inline V4 mulc_v4(V4 a, V4 w, V4 wq, const PrimeV4 &m) {
  const V4 c = _mm256_set1_pd(kRoundC);
  V4 h = _mm256_mul_pd(a, w);
  V4 l = _mm256_fmsub_pd(a, w, h);
  V4 t = _mm256_sub_pd(_mm256_fmadd_pd(a, wq, c), c);
  return _mm256_add_pd(_mm256_fnmadd_pd(t, m.q, h), l);
}

ZP_TARGET_AVX2 static inline V4 mulc_v4(V4 a, const RootV4 &r,
                                        const PrimeV4 &m) {
  return mulc_v4(a, r.w, r.wq, m);
}

ZP_TARGET_AVX2 static inline V4 mulv_v4(V4 a, V4 b, const PrimeV4 &m) {
  const V4 c = _mm256_set1_pd(kRoundC);
  V4 h = _mm256_mul_pd(a, b);
  V4 l = _mm256_fmsub_pd(a, b, h);
  V4 t = _mm256_sub_pd(_mm256_fmadd_pd(h, m.qinv, c), c);
  return _mm256_add_pd(_mm256_fnmadd_pd(t, m.q, h), l);
}

// x + q where x < 0: (-q, q) to [0, q).
ZP_TARGET_AVX2 static inline V4 nonneg_v4(V4 x, const PrimeV4 &m) {
  return _mm256_add_pd(
      x, _mm256_and_pd(m.q, _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ)));
}

ZP_TARGET_AVX2 static inline V4 load_v4(const u64 *p) {
  return _mm256_loadu_pd((const AliasD *)p);
}

ZP_TARGET_AVX2 static inline void store_v4(u64 *p, V4 x) {
  _mm256_storeu_pd((AliasD *)p, x);
}

// Words below 2^52 to doubles and back (integers in [0, 2^52)): a word
// below 2^52 is the mantissa of 2^52 + x.
ZP_TARGET_AVX2 static inline V4 words_to_v4(__m256i x) {
  const V4 b = _mm256_set1_pd(kTwo52);
  return _mm256_sub_pd(
      _mm256_castsi256_pd(_mm256_or_si256(x, _mm256_castpd_si256(b))), b);
}

ZP_TARGET_AVX2 static inline __m256i v4_to_words(V4 x) {
  const V4 b = _mm256_set1_pd(kTwo52);
  return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, b)),
                          _mm256_castpd_si256(b));
}

// Every lane of x within (-bound, bound): for ZP_ASSERT.
ZP_TARGET_AVX2 static inline bool all_within_v4(V4 x, double bound) {
  V4 a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
  return _mm256_movemask_pd(
             _mm256_cmp_pd(a, _mm256_set1_pd(bound), _CMP_LT_OQ)) == 15;
}

// ---- the same on one double, for arrays too short for a vector ------------

ZP_TARGET_AVX2 static inline double reduce_d(double x, double q, double qinv) {
  double t = __builtin_fma(x, qinv, kRoundC) - kRoundC;
  return __builtin_fma(-t, q, x);
}

ZP_TARGET_AVX2 static inline double mulc_d(double a, double w, double wq,
                                           double q) {
  double h = a * w;
  double l = __builtin_fma(a, w, -h);
  double t = __builtin_fma(a, wq, kRoundC) - kRoundC;
  return __builtin_fma(-t, q, h) + l;
}

ZP_TARGET_AVX2 static inline double mulv_d(double a, double b, double q,
                                           double qinv) {
  double h = a * b;
  double l = __builtin_fma(a, b, -h);
  double t = __builtin_fma(h, qinv, kRoundC) - kRoundC;
  return __builtin_fma(-t, q, h) + l;
}

// Doubles held in words: the kernel keeps them in the u64 arrays of the
// driver.
static inline double word_as_d(u64 x) {
  double d;
  __builtin_memcpy(&d, &x, sizeof d);
  return d;
}

static inline u64 d_as_word(double d) {
  u64 x;
  __builtin_memcpy(&x, &d, sizeof x);
  return x;
}

}  // namespace zp

#endif
