// The transform shapes of a product of n coefficients.
//
// - transform_length(n): the least L = 2^e or L = 3 * 2^e with L >= n, as
//   one block of M = 2^e words or three blocks (the residues modulo
//   x^M - w3^j, twisted into cyclic blocks by one radix-3 step beside the
//   loads).  L / n stays below 3/2.
// - truncated_length(n): the first L = m 2^g evaluation points (in the
//   transform's bit-reversed order) of the transform of 2^e >= n words,
//   2^g = 2^e / 16, so L < n + 2^e / 16 (15 sixteenths take the whole).  The
//   points form a few dyadic blocks (one per bit of m), block k of S words
//   being the residue modulo x^S - r_k of the transform tree; each is
//   transformed on its own and the product comes back from the blocks by
//   Chinese remainders over those moduli, which cost a few passes over n words.
//
// Either way the root table serves transforms of M() words.
#ifndef ZPOLY64_FAST_TRANSFORM_LENGTH_H
#define ZPOLY64_FAST_TRANSFORM_LENGTH_H

#include "internal/word.h"

namespace zp {
namespace fast {

struct TransformLength {
  int e;       // M = 2^e
  bool three;  // three blocks of M (L = 3M)
  int g;       // truncated: blocks of 2^g words ...
  int m;       // ... m of them (0: not truncated)
  i64 M() const { return (i64)1 << e; }
  i64 L() const { return m ? (i64)m << g : three ? 3 * M() : M(); }
};

static inline int ceil_log2(i64 n) {
  int e = 0;
  while (((i64)1 << e) < n) e++;
  return e;
}

static inline TransformLength transform_length(i64 n) {
  int e = ceil_log2(n);
  // 3 * 2^(e-2) lies between 2^(e-1) and 2^e: the smaller shape when it fits.
  if (e >= 2 && 3 * ((i64)1 << (e - 2)) >= n)
    return TransformLength{e - 2, true, 0, 0};
  return TransformLength{e, false, 0, 0};
}

// Products of at most 2^kWholeLog2 coefficients take the whole transform.
constexpr int kWholeLog2 = 6;
constexpr int kTruncationLog2 = 4;  // 2^e / 2^g
constexpr int kSmallLog2 = 8;

static inline TransformLength truncated_length(i64 n) {
  int e = ceil_log2(n);
  if (e <= kWholeLog2) return TransformLength{e, false, 0, 0};
  int g = e - kTruncationLog2;
  int m = (int)((n + ((i64)1 << g) - 1) >> g);  // 9 .. 16
  // Fifteen sixteenths take four blocks, whose folds and join cost what
  // the last sixteenth saves (measured from 2^11 to 2^20); up to 2^8 words
  // so do three blocks.
  const int blocks = __builtin_popcount((unsigned)m);
  if (m >= (1 << kTruncationLog2) - 1 || (e <= kSmallLog2 && blocks > 2))
    return TransformLength{e, false, 0, 0};
  return TransformLength{e, false, g, m};
}

// The dyadic blocks of a shape in order: `offset` words into the array,
// `size` words, index k of its size in the transform tree.
struct TransformBlock {
  i64 offset, size, index;
};

constexpr int kMaxBlocks = kTruncationLog2 + 1;

static inline int transform_blocks(TransformLength t, TransformBlock b[]) {
  if (!t.m) {
    const int count = t.three ? 3 : 1;
    for (int j = 0; j < count; j++) b[j] = TransformBlock{j * t.M(), t.M(), 0};
    return count;
  }
  int count = 0;
  i64 offset = 0;
  for (int bit = kTruncationLog2; bit >= 0; bit--) {
    if (!((t.m >> bit) & 1)) continue;
    const i64 size = (i64)1 << (bit + t.g);
    b[count++] = TransformBlock{offset, size, offset / size};
    offset += size;
  }
  return count;
}

}  // namespace fast
}  // namespace zp

#endif
