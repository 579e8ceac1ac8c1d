// The butterflies of the IFMA kernel, written once over an operation set
// so that eight-lane vectors and single words (arrays too short for a
// vector) run the same formulas: the radix-4 pair of levels of
// ntt_portable.h and its inverse, with Shoup products by the roots.
// Inputs and outputs are in [0, 4q), 4q < 2^52, so every product reads a
// whole operand.
#ifndef ZPOLY64_FAST_NTT_IFMA_BUTTERFLY_H
#define ZPOLY64_FAST_NTT_IFMA_BUTTERFLY_H

#include "fast/montgomery_ifma.h"

namespace zp {
namespace fast {

// A root of the table and its Shoup quotient.
struct RootWord {
  u64 w, wc;
};

struct VecOps {
  typedef V8 V;
  typedef ShoupV8 Root;
  PrimeV8 m;
  ZP_TARGET_IFMA V csub2(V x) const { return csub_v8(x, m.q2); }
  ZP_TARGET_IFMA V csub4(V x) const { return csub_v8(x, m.q4); }
  ZP_TARGET_IFMA V add(V a, V b) const { return add_v8(a, b); }
  ZP_TARGET_IFMA V dif2(V a, V b) const { return sub_add_v8(a, b, m.q2); }
  ZP_TARGET_IFMA V dif4(V a, V b) const { return sub_add_v8(a, b, m.q4); }
  ZP_TARGET_IFMA V mul(V x, const Root &s) const {
    ZP_ASSERT(all_below_v8(x, m.q4));
    return shoup_v8(x, s, m);
  }
};

struct WordOps {
  typedef u64 V;
  typedef RootWord Root;
  u64 q2, q4, q;
  V csub2(V x) const { return csub(x, q2); }
  V csub4(V x) const { return csub(x, q4); }
  V add(V a, V b) const { return a + b; }
  V dif2(V a, V b) const { return a - b + q2; }
  V dif4(V a, V b) const { return a - b + q4; }
  V mul(V x, const Root &s) const {
    ZP_ASSERT(x < q4);
    return shoup_scalar(x, s.w, s.wc, q);
  }
};

static inline WordOps word_ops(u64 q) { return WordOps{2 * q, 4 * q, q}; }

// Two forward levels with the roots s1 (top), s2, s3; `first` is block 0,
// whose roots are 1, 1 and s3.  Unmultiplied terms are brought below 2q
// and products are below 2q, so each sum or difference (+2q) is below 4q.
template <bool first, class Ops>
ZP_TARGET_IFMA static inline void fwd_butterfly(
    const Ops &o, typename Ops::V &a0, typename Ops::V &a1, typename Ops::V &a2,
    typename Ops::V &a3, const typename Ops::Root &s1,
    const typename Ops::Root &s2, const typename Ops::Root &s3) {
  typedef typename Ops::V V;
  V x0 = o.csub2(a0), x1 = o.csub2(a1);
  V t2 = first ? o.csub2(a2) : o.mul(a2, s1);
  V t3 = first ? o.csub2(a3) : o.mul(a3, s1);
  V b0 = o.csub2(o.add(x0, t2)), b2 = o.csub2(o.dif2(x0, t2));
  V b1 = o.add(x1, t3), b3 = o.dif2(x1, t3);
  V u = first ? o.csub2(b1) : o.mul(b1, s2);
  V v = o.mul(b3, s3);
  a0 = o.add(b0, u);
  a1 = o.dif2(b0, u);
  a2 = o.add(b2, v);
  a3 = o.dif2(b2, v);
}

// The inverse of fwd_butterfly times 4, with inverted roots.  Sums < 8q
// come back below 4q before they are added again or multiplied; products
// leave values below 2q.
template <bool first, class Ops>
ZP_TARGET_IFMA static inline void inv_butterfly(
    const Ops &o, typename Ops::V &a0, typename Ops::V &a1, typename Ops::V &a2,
    typename Ops::V &a3, const typename Ops::Root &s1,
    const typename Ops::Root &s2, const typename Ops::Root &s3) {
  typedef typename Ops::V V;
  V b0 = o.csub4(o.add(a0, a1)), b2 = o.csub4(o.add(a2, a3));
  V d1 = o.csub4(o.dif4(a0, a1));
  V b1 = first ? d1 : o.mul(d1, s2);
  V b3 = o.mul(o.csub4(o.dif4(a2, a3)), s3);
  V d2 = o.csub4(o.dif4(b0, b2));
  a0 = o.csub4(o.add(b0, b2));
  if (first) {
    a2 = d2;
    a1 = o.csub4(o.add(b1, b3));  // b1 < 4q, b3 < 2q
    a3 = o.csub4(o.dif2(b1, b3));
  } else {
    a2 = o.mul(d2, s1);
    a1 = o.add(b1, b3);              // < 2q + 2q
    a3 = o.mul(o.dif2(b1, b3), s1);  // < 4q
  }
}

// The radix-2 level on one pair (x, y) with the root w.
template <class Ops>
ZP_TARGET_IFMA static inline void fwd_pair(const Ops &o, typename Ops::V &x,
                                           typename Ops::V &y,
                                           const typename Ops::Root &w) {
  typename Ops::V x0 = o.csub2(x), t = o.mul(y, w);
  x = o.add(x0, t);
  y = o.dif2(x0, t);
}

template <class Ops>
ZP_TARGET_IFMA static inline void inv_pair(const Ops &o, typename Ops::V &x,
                                           typename Ops::V &y,
                                           const typename Ops::Root &w) {
  typename Ops::V u = o.csub4(o.add(x, y));
  y = o.mul(o.csub4(o.dif4(x, y)), w);
  x = u;
}

}  // namespace fast
}  // namespace zp

#endif
