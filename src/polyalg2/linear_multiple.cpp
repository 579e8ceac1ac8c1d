// A <- A - (q1 x + q0) B in place: the remainder of a division whose
// quotient is linear, formed in one pass.  polsubmul reduces with hardware
// divisions; polsubmulP with the one-word record and no division at all.
#include <stdio.h>
#include <string.h>

#include "internal/assert.h"
#include "internal/polykernels.h"
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

// Widens A with zeros up to dB + 1 when B reaches that far; returns the
// working degree from which the new degree is searched.
i64 widen(i64 *A, i64 dA, i64 dB) {
  if (dB < dA) return dA;
  memset(A + dA + 1, 0, (size_t)(dB - dA + 1) * sizeof(i64));
  return dB + 1;
}

// Largest k <= w with A[k] neither 0 nor p (a top word equal to p is left in
// place but counts as zero), or -1.
int new_degree(const i64 *A, i64 w, i64 p) {
  while (w >= 0 && (A[w] == 0 || A[w] == p)) w--;
  return (int)w;
}

}  // namespace

int polsubmul(int64_t *A, const int64_t *B, int64_t q1, int64_t q0, int dA,
              int dB, int64_t p) {
  if (dB == -1) return dA;
  i64 w = widen(A, dA, dB);
  u64 P = (u64)p;
  A[0] = sub_mod(A[0], (i64)mulmod_word((u64)q0, (u64)B[0], P), p);
  for (i64 k = 1; k <= dB; k++) {
    // Two products of residues: the high word of their sum is below
    // 2(p-1)^2 / 2^64 < p, so mod_2by1_any never reduces it first.
    u128 t = (u128)(u64)q1 * (u64)B[k - 1] + (u128)(u64)q0 * (u64)B[k];
    ZP_ASSERT((u64)(t >> 64) < P);
    u64 s = mod_2by1_any((u64)(t >> 64), (u64)t, P);
    A[k] = sub_mod(A[k], (i64)s, p);
  }
  A[dB + 1] = sub_mod(A[dB + 1], (i64)mulmod_word((u64)q1, (u64)B[dB], P), p);
  return new_degree(A, w, p);
}

int polsubmulP(int64_t *A, const int64_t *B, int64_t q1, int64_t q0, int dA,
               int dB, int64_t p, RECIP R) {
  if (dB == -1) return dA;
  i64 w = widen(A, dA, dB);
  const u64 sh = R.shift, inv = R.inv, dn = R.d0;
  const u64 f1 = (u64)q1, f0 = (u64)q0;
  A[0] = sub_mod(A[0], (i64)mulrec_word(f0, (u64)B[0], sh, inv, dn), p);
  // Step k needs q1 * B[k-1] + q0 * B[k] mod p.  Both products are formed
  // with the shifted coefficients as the record's products are, and summed
  // exactly: each is below p * dn, so the sum is below 2p * dn < 2^64 * dn
  // and its high word is below dn, as one 2/1 step needs.  That step gives
  // the same residue as adding the two reduced products, with one reduction
  // instead of two.
  u64 prev = (u64)B[0] << sh;
  for (i64 k = 1; k <= dB; k++) {
    u64 cur = (u64)B[k] << sh;
    u64 h1, l1, h0, l0;
    mul_wide(f1, prev, &h1, &l1);
    mul_wide(f0, cur, &h0, &l0);
    l1 += l0;
    h1 += h0 + (u64)(l1 < l0);
    i64 s = (i64)(rem_2by1_preinv(h1, l1, dn, inv) >> sh);
    A[k] = sub_mod(A[k], s, p);
    prev = cur;
  }
  A[dB + 1] =
      sub_mod(A[dB + 1], (i64)mulrec_word(f1, (u64)B[dB], sh, inv, dn), p);
  int d = new_degree(A, w, p);
  if (d == dA) printf("polsubmul failure: dAin=%d dAout=%d\n", dA, d);
  return d;
}
