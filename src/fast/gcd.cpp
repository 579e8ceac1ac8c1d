// polgcd64s_scr: Euclid's algorithm below the crossover, half-gcd steps
// above it (gcd_by_half_gcd.h); the same monic gcd either way.
#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "zpoly64.h"

using namespace zp;
using namespace zp::fast;

// The larger of the scratch of every crossover set the process may pick
// (they depend on p, the itch does not).
int64_t polgcd64s_itch(int dA, int dB) {
  const GcdCrossovers *sets[2];
  const int n = gcd_crossover_sets(sets);
  int64_t s = 1;
  for (int i = 0; i < n; i++) {
    const int64_t t = gcd_by_half_gcd_itch(dA, dB, *sets[i]);
    s = t > s ? t : s;
  }
  return s;
}

int polgcd64s_scr(int64_t *A, int64_t *B, int dA, int dB, int64_t p,
                  int64_t *W) {
  return gcd_by_half_gcd(A, B, dA, dB, p, W, gcd_crossovers(p));
}
