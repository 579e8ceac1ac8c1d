// A^n mod B by left-to-right square-and-multiply.  Squares and products are
// formed in W, reduced there in place by B, and copied back into C.
#include "internal/word.h"
#include "zpoly64.h"

// C has max(dB, 1) words, W has 2dB - 1 (a product of two polynomials of
// degree below dB); A, B, C, W do not overlap.  A is divided by B in place
// when dA >= dB.
int polpowmod64s(int64_t *A, int64_t n, const int64_t *B, int dA, int dB,
                 int64_t *C, int64_t *W, int64_t p) {
  if (n == 0) {
    C[0] = 1;
    return 0;
  }
  if (dA >= dB) dA = poldiv64s(A, B, dA, dB, p);
  if (n < 0) {
    polcopy64s(A, dA, C);
    return dA;
  }
  unsigned char bit[64];
  int k = 0;
  for (uint64_t e = (uint64_t)n; e != 0; e >>= 1)
    bit[k++] = (unsigned char)(e & 1);
  polcopy64s(A, dA, C);
  int dC = dA;
  for (int b = k - 2; b >= 0; b--) {
    int dS = polsqr64s(C, W, dC, p);
    dC = poldiv64s(W, B, dS, dB, p);
    polcopy64s(W, dC, C);
    if (bit[b]) {
      int dM = polmul64s(A, C, W, dA, dC, p);
      dC = poldiv64s(W, B, dM, dB, p);
      polcopy64s(W, dC, C);
    }
  }
  return dC;
}
