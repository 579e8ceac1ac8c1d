/* Built against an installed zpoly64, once through pkg-config and once
 * through find_package; prints "ok" when the library answers correctly. */
#include <stdio.h>
#include <zpoly64.h>

int main(void) {
  const int64_t p = INT64_C(9223372036854775783); /* 2^63 - 25 */
  RECIP R = recip1((UINT64)p);
  int bad = 0;
  bad |= mul64s(p - 1, p - 1, p) != 1;
  bad |= mulrec64((UINT64)(p - 1), (UINT64)(p - 1), R) != 1;
  bad |= modinv64s(3, 7) != 5;
  seed = 1;
  mult = UINT64_C(0x5851F42D4C957F2B);
  bad |= rand64s(1000000007) != 125485981;
  puts(bad ? "wrong results" : "ok");
  return bad;
}
