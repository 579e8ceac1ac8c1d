// Coefficient arrays: fill, copy and the two print formats.
#include <stdio.h>

#include "internal/word.h"
#include "zpoly64.h"

void vecfill64s(int64_t value, int64_t *A, int n) {
  for (int i = 0; i < n; i++) A[i] = value;
}

// Ascending order, so a destination at or below the source is safe.
void polcopy64s(const int64_t *A, int dA, int64_t *B) {
  if (A == B) return;
  for (int i = 0; i <= dA; i++) B[i] = A[i];
}

void vecprint64s(const int64_t *A, int n) {
  putchar('[');
  for (int i = 0; i + 1 < n; i++) printf("%lld, ", (long long)A[i]);
  if (n >= 1) printf("%lld", (long long)A[n - 1]);
  printf("];\n");
}

void polprint64s(const int64_t *A, int dA) {
  if (dA < 0) {
    printf("0;\n");
    return;
  }
  for (int i = dA; i >= 1; i--)
    if (A[i] != 0) printf("%lld*x^%d+", (long long)A[i], i);
  printf("%lld;\n", (long long)A[0]);
}
