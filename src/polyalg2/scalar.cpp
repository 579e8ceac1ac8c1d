// Scalar residues modulo p < 2^63: thin exported wrappers over the inline
// vocabulary, plus the extended Euclid inverse and the binary power.
#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

int64_t add64s(int64_t a, int64_t b, int64_t p) { return add_mod(a, b, p); }

int64_t sub64s(int64_t a, int64_t b, int64_t p) { return sub_mod(a, b, p); }

int64_t neg64s(int64_t a, int64_t p) { return neg_mod(a, p); }

int64_t mul64s(int64_t a, int64_t b, int64_t p) {
  return (int64_t)mulmod_word((u64)a, (u64)b, (u64)p);
}

UINT64 mulmod64(UINT64 a, UINT64 b, UINT64 m) { return mulmod_word(a, b, m); }

// Extended Euclid on signed words with truncating division.  Each pair keeps
// r = s * a (mod p); for a >= 0 the remainders stay in [0, p] and the
// coefficients within [-p, p], so nothing overflows.
int64_t modinv64s(int64_t a, int64_t p) {
  if (p == 0) return a == 1 ? 1 : 0;
  i64 r0 = a, s0 = 1, r1 = p, s1 = 0;
  for (;;) {
    i64 q = r0 / r1;
    i64 r = r0 - q * r1;
    i64 s = s0 - q * s1;
    r0 = r1;
    s0 = s1;
    if (r == 0) break;
    r1 = r;
    s1 = s;
  }
  if (r0 != 1) return 0;
  return s0 < 0 ? s0 + p : s0;
}

int64_t powmod64s(int64_t a, int64_t n, int64_t p) {
  if (n == 0) return 1;
  if (a < 0) a += p;
  if (n == 1) return a;
  if (n < 0) return 1;
  u64 r = 1, b = (u64)a, e = (u64)n;
  for (;;) {
    if (e & 1) r = mulmod_word(r, b, (u64)p);
    b = mulmod_word(b, b, (u64)p);  // also after the top bit: one unused square
    e >>= 1;
    if (e == 0) return (int64_t)r;
  }
}

int min32s(int a, int b) { return a <= b ? a : b; }

int max32s(int a, int b) { return a >= b ? a : b; }
