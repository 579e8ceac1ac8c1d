// C = A + B and C = A - B.  Each C[i] is written once, ascending, after
// A[i] and B[i] are read, so C may be A, B or both.
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

int poladd64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
              int64_t p) {
  int m = dA < dB ? dA : dB;
  for (int i = 0; i <= m; i++) C[i] = add_mod(A[i], B[i], p);
  if (dA > dB) {
    for (int i = dB + 1; i <= dA; i++) C[i] = A[i];
    return dA;
  }
  if (dA < dB) {
    for (int i = dA + 1; i <= dB; i++) C[i] = B[i];
    return dB;
  }
  return trimmed_degree(C, dA);  // the top terms may cancel
}

int polsub64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
              int64_t p) {
  int m = dA < dB ? dA : dB;
  for (int i = 0; i <= m; i++) C[i] = sub_mod(A[i], B[i], p);
  if (dA > dB) {
    for (int i = dB + 1; i <= dA; i++) C[i] = A[i];
    return dA;
  }
  if (dA < dB) {
    for (int i = dA + 1; i <= dB; i++) C[i] = neg_mod(B[i], p);
    return dB;
  }
  return trimmed_degree(C, dA);  // the top terms may cancel
}
