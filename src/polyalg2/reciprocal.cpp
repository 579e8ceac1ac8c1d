// One-word pre-inverted modulus (Moller-Granlund 2/1 division).
#include "internal/trap.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

RECIP recip1(UINT64 d) {
  if (d == 0) {
    zero_divide_trap();
    return RECIP{0, 0, 0, 0};  // the trap returned: there is no record for 0
  }
  unsigned shift = clz64(d);
  u64 dn = d << shift;
  // (~dn : 2^64 - 1) / dn = floor((2^128 - 1) / dn) - 2^64; the high word is
  // below dn, so the quotient fits one word.
  u64 rem;
  u64 inv = div_2by1(~dn, ~(u64)0, dn, &rem);
  return RECIP{shift, inv, dn, dn};
}

UINT64 mulrec64(UINT64 a, UINT64 b, RECIP R) {
  return mulrec_word(a, b, R.shift, R.inv, R.d0);
}

void rec128(UINT128 a, RECIP R) {
  unsigned s = (unsigned)R.shift;
  u64 u1 = a[1], u0 = a[0];
  if (s != 0) {  // no shift by 64 when the modulus is already normalised
    u1 = (u1 << s) | (u0 >> (64 - s));
    u0 <<= s;
  }
  u64 r;
  u64 q = divrem_2by1_preinv(u1, u0, R.d0, R.inv, &r);
  a[0] = q;
  a[1] = r >> s;
}
