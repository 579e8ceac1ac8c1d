// All roots in Z_p of a polynomial: the root 0 first, then the distinct
// nonzero roots as gcd(f, x^(p-1) - 1), split into linear factors by random
// gcds with (x + r)^((p-1)/2) + 1.
#include <stdio.h>
#include <time.h>

#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

// The polynomial x.  The power routine reduces its base in place when the
// modulus has degree 1 or less, so callers always work on a local copy.
const i64 kX[2] = {0, 1};

// Attempts in a row that may fail before the split gives up.  For a valid
// input one attempt fails with probability about 1/2 at most, so this bound
// is met only by a generator that cannot vary or by a broken input.
const int kMaxFailedAttempts = 256;

int elapsed_ms(clock_t t0, clock_t t1) { return (int)((t1 - t0) / 1000); }

// The recursive split.  Returns false once the generator has been found
// unusable or an attempt budget ran out; every level above then returns at
// once, so the line is printed once and nothing more is read or written.
bool split(i64 *A, int dA, i64 *V, i64 *W, i64 p) {
  if (dA == 1) {  // x + A[0] has the root -A[0]
    V[0] = neg_mod(A[0], p);
    return true;
  }
  int h = 0;
  for (int failed = 0;; failed++) {
    if (failed == kMaxFailedAttempts || seed == 0 || mult == 0) {
      printf("polsplit64s: random splitting failed (seed/mult unset?)\n");
      return false;
    }
    i64 base[2] = {rand64s(p), 1};  // x + r
    // W[0 .. dA-1] gets the power, W[dA .. 3dA-2] is the power's scratch.
    int g = polpowmod64s(base, (p - 1) / 2, A, 1, dA, W, W + dA, p);
    // A constant power gives every root the same character.  (The zero
    // power only occurs for input that is not a product of distinct
    // nonzero factors; it is skipped the same way.)
    if (g <= 0) continue;
    W[0] = add_mod(W[0], 1, p);
    polcopy64s(A, dA, W + dA);  // the gcd destroys both operands
    h = polgcd64s(W, W + dA, g, dA, p);
    if (h > 0 && h < dA) break;
  }
  // A[h .. dA] <- A / gcd (monic), A[0 .. h-1] the zero remainder, which is
  // replaced by the gcd below its leading 1 before W is reused.
  poldiv64s(A, W, dA, h, p);
  polcopy64s(W, h - 1, A);
  if (!split(A + h, dA - h, V, W, p)) return false;
  // The quotient's constant term and the gcd's leading 1 share A[h]: the
  // quotient is done with it now.
  A[h] = 1;
  return split(A, h, V + (dA - h), W, p);
}

}  // namespace

// Preconditions: A monic of degree dA >= 1, a product of distinct linear
// factors x - v with v != 0; W has 3dA - 1 words, V dA.  A is overwritten.
void polsplit64s(int64_t *A, int dA, int64_t *V, int64_t *W, int64_t p) {
  split(A, dA, V, W, p);
}

// Preconditions: dA >= 0 with A[dA] != 0; coefficients residues modulo the
// prime p < 2^63; V has dA words, W 3dA - 1 (one word for dA = 0).
int polroots64s(int64_t *A, int dA, int64_t *V, int64_t *W, int64_t p) {
  printf("roots: deg(f)=%d\n", dA);
  if (dA >= 1 && A[0] == 0) {
    // f = x^m * (f / x^m): the tail of A from index m is the cofactor, in
    // place.  The root 0 is listed once and first.
    int m = 1;
    while (m < dA && A[m] == 0) m++;
    V[0] = 0;
    return 1 + polroots64s(A + m, dA - m, V + 1, W, p);
  }
  if (A[dA] != 1) monic64s(A, dA, p);

  i64 x[2] = {kX[0], kX[1]};
  clock_t t0 = clock();
  int g = polpowmod64s(x, p - 1, A, 1, dA, W, W + dA, p);
  clock_t t1 = clock();
  printf("Roots: powmod: x^(p-1) mod f = x^%d + ... time = %10d ms\n", g,
         elapsed_ms(t0, t1));

  int count;
  if (g == 0 && W[0] == 1) {
    count = dA;  // f divides x^(p-1) - 1: already distinct nonzero roots
  } else {
    if (g < 0) {  // the zero power (dA = 0 only): x^(p-1) - 1 is then p - 1
      W[0] = p - 1;
      g = 0;
    } else {
      W[0] = sub_mod(W[0], 1, p);
    }
    count = polgcd64s(A, W, dA, g, p);
  }
  printf("Roots: def(f)=%d  #roots=%d\n", dA, count);
  if (count == 0) return 0;

  seed = 1;
  mult = 6364136223846793003ull;
  t0 = clock();
  polsplit64s(A, count, V, W, p);
  t1 = clock();
  printf("Roots: split time=%10d ms\n", elapsed_ms(t0, t1));
  return count;
}
