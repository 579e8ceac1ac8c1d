// polgcd64s_scr: Euclid's algorithm below the crossover, half-gcd steps
// above it (gcd_by_half_gcd.h); the same monic gcd either way.
#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

int64_t polgcd64s_itch(int dA, int dB) {
  return gcd_by_half_gcd_itch(dA, dB, gcd_crossovers());
}

int polgcd64s_scr(int64_t *A, int64_t *B, int dA, int dB, int64_t p,
                  int64_t *W) {
  return gcd_by_half_gcd(A, B, dA, dB, p, W, gcd_crossovers());
}
