/* A few residue and reciprocal computations modulo the largest prime below
 * 2^63, using only the public header. */
#include <inttypes.h>
#include <stdio.h>

#include "zpoly64.h"

int main(void) {
  const int64_t p = INT64_C(9223372036854775783); /* 2^63 - 25 */
  /* a is -1 modulo p, so its square below comes to 1. */
  int64_t a = p - 1, b = INT64_C(1234567890123456789);
  RECIP R = recip1((UINT64)p);

  printf("p                 = %" PRId64 "\n", p);
  printf("(p-1)^2 mod p     = %" PRId64 "\n", mul64s(a, a, p));
  printf("a*b mod p         = %" PRId64 "\n", mul64s(a, b, p));
  /* mulrec64 is not given p: the modulus reaches it only through R, and the result should equal
     the product above. */
  printf("a*b mod p (recip) = %" PRIu64 "\n",
         mulrec64((UINT64)a, (UINT64)b, R));
  printf("1/b mod p         = %" PRId64 "\n", modinv64s(b, p));
  printf("b * (1/b) mod p   = %" PRId64 "\n", mul64s(b, modinv64s(b, p), p));
  /* By Fermat's little theorem this is 1, as p is an odd prime. */
  printf("2^(p-1) mod p     = %" PRId64 "\n", powmod64s(2, p - 1, p));
  printf("recip1(p): shift=%" PRIu64 " inv=%" PRIu64 "\n", R.shift, R.inv);
  return 0;
}
