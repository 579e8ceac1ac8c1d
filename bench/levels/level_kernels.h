// The schoolbook kernels, portable and vector, behind one plain interface
// per optimisation level: level_kernels.cpp is compiled once at -O2 and once
// at -O3, each time inside its own namespace (ZP_LEVEL), so one program can
// time the same source at both levels.
#ifndef ZPOLY64_BENCH_LEVEL_KERNELS_H
#define ZPOLY64_BENCH_LEVEL_KERNELS_H

#include <stdint.h>

#define ZP_LEVEL_KERNELS(ns)                                                  \
  namespace ns {                                                              \
  /* C[0 .. dA + dB] = A * B, not trimmed. */                                 \
  void mul_portable(const int64_t *A, const int64_t *B, int64_t *C,           \
                    int64_t dA, int64_t dB, uint64_t p);                      \
  void mul_vector(const int64_t *A, const int64_t *B, int64_t *C, int64_t dA, \
                  int64_t dB, uint64_t p);                                    \
  /* B[0 .. 2 dA] = A^2. */                                                   \
  void sqr_portable(const int64_t *A, int64_t *B, int64_t dA, uint64_t p);    \
  void sqr_vector(const int64_t *A, int64_t *B, int64_t dA, uint64_t p);      \
  /* A divided in place by B, as poldiv64s; u is the inverse of B[dB]. */     \
  void div_portable(int64_t *A, const int64_t *B, int64_t dA, int64_t dB,     \
                    uint64_t p, uint64_t u);                                  \
  void div_vector(int64_t *A, const int64_t *B, int64_t dA, int64_t dB,       \
                  uint64_t p, uint64_t u);                                    \
  /* Sum over t < n of X[t] * Y[-t] mod p. */                                 \
  uint64_t dot_portable(const int64_t *X, const int64_t *Y, int64_t n,        \
                        uint64_t p);                                          \
  uint64_t dot_vector(const int64_t *X, const int64_t *Y, int64_t n,          \
                      uint64_t p);                                            \
  }

ZP_LEVEL_KERNELS(at_O2)
ZP_LEVEL_KERNELS(at_O3)

#endif
