// polpowmod64s_scr: the classical powering for short moduli, powers modulo
// the modulus prepared once (prepared_powering.h) above.  A^n mod B is one
// polynomial, so the words are those of polpowmod64s.
#include "fast/powering_crossover.h"
#include "fast/prepared_powering.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

namespace {

bool takes_prepared(int dB) { return dB >= kPowmodMinModulus; }

}  // namespace

// Below the crossover the classical routine runs in W (2dB - 1 words).
// Above it: the division of A by B when dA >= dB, the prepared modulus and
// the odd powers of a base longer than linear; each part grows with its
// sizes, so the value does.
int64_t polpowmod64s_itch(int dA, int dB) {
  const i64 classical = 2 * (i64)dB - 1 > 1 ? 2 * (i64)dB - 1 : 1;
  if (dB < 0 || !takes_prepared(dB)) return classical;
  const i64 div = poldiv64s_itch(dA, dB);
  const i64 fast = prepared_power_itch(dA < dB ? dA : dB - 1, dB);
  i64 words = div > fast ? div : fast;
  return words > classical ? words : classical;
}

// Error paths, broken input (p < 2, a leading coefficient without inverse)
// and short moduli go to the classical routine, except that a linear base
// keeps its O(dB) product there too.
int polpowmod64s_scr(int64_t *A, int64_t n, const int64_t *B, int dA, int dB,
                     int64_t *C, int64_t *W, int64_t p) {
  if (n == 0 || p < 2 || dB < 2) return polpowmod64s(A, n, B, dA, dB, C, W, p);
  const i64 u = inv_mod(B[dB], p);
  if (u == 0) return polpowmod64s(A, n, B, dA, dB, C, W, p);
  if (!takes_prepared(dB)) {
    // The classical squares, and the O(dB) product by a linear base.
    if (dA == 1 && n >= 2)
      return classical_linear_power(A[1], A[0], (u64)n, B, dB, u, C, W, p);
    return polpowmod64s(A, n, B, dA, dB, C, W, p);
  }
  if (dA >= dB) dA = poldiv64s_scr(A, B, dA, dB, p, W);
  if (n < 0 || n == 1) {  // A itself, its degree as given
    polcopy64s(A, dA, C);
    return dA;
  }
  if (dA < 0) return -1;
  return prepared_power(A, dA, (u64)n, B, dB, u, C, W, p);
}
