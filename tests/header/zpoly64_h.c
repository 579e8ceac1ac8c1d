/* Compiled as C99 and as C++17 with pedantic warnings as errors: the public
 * header must be clean in both languages, and safe to include twice. */
/* (the formatter would merge the two lines) */
/* clang-format off */
#include "zpoly64.h"
#include "zpoly64.h"
/* clang-format on */

int zp_header_check(void);
int zp_header_check(void) {
  UINT128 a = {5, 0};
  UINT128V v = {1, 2};
  RECIP r = recip1(3);
  rec128(a, r);
  return (int)(a[0] + v.hi + sizeof(UINT256));
}
