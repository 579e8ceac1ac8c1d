// The butterflies of the IFMA kernel: fwd_radix4 and inv_radix4 of
// ntt_portable.h (and their block-0 forms) on four vectors of eight lanes,
// the same formulas in the same order, so every lane gets the portable word.
#ifndef ZPOLY64_FAST_NTT_IFMA_BUTTERFLY_H
#define ZPOLY64_FAST_NTT_IFMA_BUTTERFLY_H

#include "fast/montgomery_ifma.h"

namespace zp {
namespace fast {

// Two levels on four vectors with the roots s1 (top), s2, s3; `first` is
// block 0, whose roots are 1, 1 and s3.  Inputs < 4q < 2^52, so the
// products take the 52-bit form; every output < 4q.
template <bool first>
ZP_TARGET_IFMA static inline void fwd_butterfly_v8(V8 &a0, V8 &a1, V8 &a2,
                                                   V8 &a3, V8 s1, V8 s2, V8 s3,
                                                   const MontPrimeV8 &m) {
  ZP_ASSERT(all_below_v8(a0, m.q4) && all_below_v8(a1, m.q4) &&
            all_below_v8(a2, m.q4) && all_below_v8(a3, m.q4));
  V8 x0 = csub_v8(a0, m.q2), x1 = csub_v8(a1, m.q2);           // < 2q
  V8 t2 = first ? csub_v8(a2, m.q2) : mont_mul_v8(a2, s1, m);  // < 2q
  V8 t3 = first ? csub_v8(a3, m.q2) : mont_mul_v8(a3, s1, m);
  V8 b0 = csub_v8(add_v8(x0, t2), m.q2);
  V8 b2 = csub_v8(sub_add_v8(x0, t2, m.q2), m.q2);
  V8 b1 = add_v8(x1, t3), b3 = sub_add_v8(x1, t3, m.q2);  // < 4q
  V8 u = first ? csub_v8(b1, m.q2) : mont_mul_v8(b1, s2, m);
  V8 v = mont_mul_v8(b3, s3, m);
  a0 = add_v8(b0, u);
  a1 = sub_add_v8(b0, u, m.q2);
  a2 = add_v8(b2, v);
  a3 = sub_add_v8(b2, v, m.q2);
}

// The inverse of fwd_butterfly_v8 times 4, inverted roots.  Inputs < 4q;
// the differences + 4q are < 8q < 2^53 and take the wide product.
template <bool first>
ZP_TARGET_IFMA static inline void inv_butterfly_v8(V8 &a0, V8 &a1, V8 &a2,
                                                   V8 &a3, V8 s1, V8 s2, V8 s3,
                                                   const MontPrimeV8 &m) {
  V8 c0 = a0, c1 = a1, c2 = a2, c3 = a3;
  ZP_ASSERT(all_below_v8(c0, m.q4) && all_below_v8(c1, m.q4) &&
            all_below_v8(c2, m.q4) && all_below_v8(c3, m.q4));
  V8 b0 = csub_v8(add_v8(c0, c1), m.q4), b2 = csub_v8(add_v8(c2, c3), m.q4);
  V8 b1 = first ? csub_v8(sub_add_v8(c0, c1, m.q4), m.q4)
                : mont_mul_wide_v8(sub_add_v8(c0, c1, m.q4), s2, m);
  V8 b3 = mont_mul_wide_v8(sub_add_v8(c2, c3, m.q4), s3, m);
  a0 = csub_v8(add_v8(b0, b2), m.q4);
  if (first) {
    a2 = csub_v8(sub_add_v8(b0, b2, m.q4), m.q4);
    a1 = csub_v8(add_v8(b1, b3), m.q4);
    a3 = csub_v8(sub_add_v8(b1, b3, m.q2), m.q4);
  } else {
    a2 = mont_mul_wide_v8(sub_add_v8(b0, b2, m.q4), s1, m);
    a1 = add_v8(b1, b3);                                // < 2q + 2q
    a3 = mont_mul_v8(sub_add_v8(b1, b3, m.q2), s1, m);  // argument < 4q
  }
}

}  // namespace fast
}  // namespace zp

#endif
