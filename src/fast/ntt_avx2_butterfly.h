// The butterflies of the AVX2 kernel, written once over an operation set
// so that four-lane vectors and single doubles (arrays too short for a
// vector) run the same formulas: the radix-4 pair of levels of
// ntt_portable.h and its inverse, and the radix-2 level, on signed
// residues in doubles (modq_avx2.h).
//
// Every value between passes is below 2q in magnitude; with mulc's bound
// q / 2 + |a| / 16 each butterfly below leaves its outputs below 2q again
// (the bounds are in the comments), and no operand of mulc exceeds 4q, so
// its rounded quotient stays below 2^51.
#ifndef ZPOLY64_FAST_NTT_AVX2_BUTTERFLY_H
#define ZPOLY64_FAST_NTT_AVX2_BUTTERFLY_H

#include "internal/modq_avx2.h"

namespace zp {
namespace fast {

struct VecOpsD {
  typedef V4 V;
  typedef RootV4 Root;
  PrimeV4 m;
  ZP_TARGET_AVX2 V reduce(V x) const { return reduce_v4(x, m); }
  ZP_TARGET_AVX2 V add(V a, V b) const { return _mm256_add_pd(a, b); }
  ZP_TARGET_AVX2 V sub(V a, V b) const { return _mm256_sub_pd(a, b); }
  ZP_TARGET_AVX2 V mul(V x, const Root &s) const {
    ZP_ASSERT(all_within_v4(x, 4 * m.sq));
    return mulc_v4(x, s, m);
  }
};

struct WordOpsD {
  typedef double V;
  typedef RootD Root;
  double q, qinv;
  ZP_TARGET_AVX2 V reduce(V x) const { return reduce_d(x, q, qinv); }
  V add(V a, V b) const { return a + b; }
  V sub(V a, V b) const { return a - b; }
  ZP_TARGET_AVX2 V mul(V x, const Root &s) const {
    ZP_ASSERT(x < 4 * q && x > -4 * q);
    return mulc_d(x, s.w, s.wq, q);
  }
};

// Two forward levels with the roots s1 (top), s2, s3; `first` is block 0,
// whose roots are 1, 1 and s3.
template <bool first, class Ops>
ZP_TARGET_AVX2 static inline void fwd_butterfly_d(
    const Ops &o, typename Ops::V &a0, typename Ops::V &a1, typename Ops::V &a2,
    typename Ops::V &a3, const typename Ops::Root &s1,
    const typename Ops::Root &s2, const typename Ops::Root &s3) {
  typedef typename Ops::V V;
  if (first) {
    // Sums of inputs below 4q are reduced; b3 < 4q goes to the product,
    // which leaves it below 3q / 4: outputs below 5q / 4.
    V b0 = o.reduce(o.add(a0, a2)), b2 = o.reduce(o.sub(a0, a2));
    V b1 = o.reduce(o.add(a1, a3)), b3 = o.sub(a1, a3);
    V v = o.mul(b3, s3);
    a0 = o.add(b0, b1);
    a1 = o.sub(b0, b1);
    a2 = o.add(b2, v);
    a3 = o.sub(b2, v);
    return;
  }
  // x0 <= q / 2, t2, t3 <= 5q / 8, b1, b3 <= 21q / 8 and u, v below 2q / 3:
  // outputs below 9q / 8 + 2q / 3.
  V x0 = o.reduce(a0);
  V t2 = o.mul(a2, s1), t3 = o.mul(a3, s1);
  V b0 = o.add(x0, t2), b2 = o.sub(x0, t2);
  V b1 = o.add(a1, t3), b3 = o.sub(a1, t3);
  V u = o.mul(b1, s2), v = o.mul(b3, s3);
  a0 = o.add(b0, u);
  a1 = o.sub(b0, u);
  a2 = o.add(b2, v);
  a3 = o.sub(b2, v);
}

// The inverse of fwd_butterfly_d times 4.  Its roots are the inverted ones
// negated (the inverse transforms read the forward table mirrored,
// ntt_avx2.h), so each product takes its difference the other way round.
// The sums are reduced, the differences (below 4q) multiplied: b1, b3 <=
// 3q / 4 and outputs below 3q / 2.
template <bool first, class Ops>
ZP_TARGET_AVX2 static inline void inv_butterfly_d(
    const Ops &o, typename Ops::V &a0, typename Ops::V &a1, typename Ops::V &a2,
    typename Ops::V &a3, const typename Ops::Root &s1,
    const typename Ops::Root &s2, const typename Ops::Root &s3) {
  typedef typename Ops::V V;
  V b0 = o.reduce(o.add(a0, a1)), b2 = o.reduce(o.add(a2, a3));
  V b1 = first ? o.reduce(o.sub(a0, a1)) : o.mul(o.sub(a1, a0), s2);
  V b3 = o.mul(o.sub(a3, a2), s3);
  a0 = o.add(b0, b2);
  if (first) {
    a2 = o.sub(b0, b2);
    a1 = o.add(b1, b3);
    a3 = o.sub(b1, b3);
  } else {
    a2 = o.mul(o.sub(b2, b0), s1);
    a1 = o.add(b1, b3);
    a3 = o.mul(o.sub(b3, b1), s1);
  }
}

// The radix-2 level on one pair (x, y) with the root w.
template <class Ops>
ZP_TARGET_AVX2 static inline void fwd_pair_d(const Ops &o, typename Ops::V &x,
                                             typename Ops::V &y,
                                             const typename Ops::Root &w) {
  typename Ops::V x0 = o.reduce(x), t = o.mul(y, w);
  x = o.add(x0, t);
  y = o.sub(x0, t);
}

// The inverse pair, w the inverted root negated.
template <class Ops>
ZP_TARGET_AVX2 static inline void inv_pair_d(const Ops &o, typename Ops::V &x,
                                             typename Ops::V &y,
                                             const typename Ops::Root &w) {
  typename Ops::V u = o.reduce(o.add(x, y));
  y = o.mul(o.sub(y, x), w);
  x = u;
}

}  // namespace fast
}  // namespace zp

#endif
