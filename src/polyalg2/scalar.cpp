// Scalar residues modulo p < 2^63: thin exported wrappers over the inline
// vocabulary, plus the binary power.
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

// Extended Euclid with truncating division, as the header states.  For
// a >= 0 and p >= 1 that is inv_mod.  Otherwise its steps are those of the
// unsigned Euclid on |a| and |p|, with remainders whose signs alternate:
// the last one has the sign of a after an odd number of steps past the
// first reduction, of p after an even number, and only +1 gives an inverse,
// s * a = 1 with s the unsigned cofactor times the sign of a.  The sums are
// formed on unsigned words, so that p < 0 wraps as the signed words did.
int64_t modinv64s(int64_t a, int64_t p) {
  if (p == 0) return a == 1 ? 1 : 0;
  if (__builtin_expect(a >= 0 && p > 0, 1)) return inv_mod(a, p);
  const u64 ua = a < 0 ? 0 - (u64)a : (u64)a, up = p < 0 ? 0 - (u64)p : (u64)p;
  const EuclidEnd e = euclid_cofactor(ua, up);
  const bool negative = (e.steps & 1) ? a < 0 : p < 0;
  if (e.g != 1 || negative) return 0;
  const i64 s = a < 0 ? -e.s : e.s;
  return s < 0 ? (i64)((u64)s + (u64)p) : s;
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
