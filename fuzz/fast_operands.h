// The fast family's fuzz targets draw their operands alike: the moduli of
// the family's tests (composite ones at the end, for the targets that
// check broken input), and coefficients expanded from a seed in one of
// three styles, mixed, all p - 1 (the largest products and Chinese
// remainders) or mostly zeros and ones.
#ifndef ZP_FUZZ_FAST_OPERANDS_H
#define ZP_FUZZ_FAST_OPERANDS_H

#include <stdint.h>

#include <vector>

#include "rng.h"

namespace zpfuzz {

constexpr int kFastPrimes = 8;  // the primes of kFastModuli
const int64_t kFastModuli[] = {2,
                               3,
                               7,
                               65537,
                               INT64_C(4294967291),
                               INT64_C(1125899906842597),  // 2^50 - 27
                               INT64_C(4611686018427387847),
                               INT64_C(9223372036854775783),  // 2^63 - 25
                               4,
                               15,
                               INT64_C(1) << 62};  // composite: broken input
constexpr int kFastModuliCount = 11;

// d + 1 coefficients below p (none for d < 0), style 0 mixed, 1 all
// p - 1, 2 mostly zeros and ones.
inline std::vector<int64_t> fast_operand(int d, int64_t p, uint64_t &s,
                                         unsigned style) {
  std::vector<int64_t> a(d < 0 ? 0 : (size_t)d + 1);
  for (auto &x : a) {
    uint64_t r = zptest::splitmix64(s);
    switch (style == 0 ? r & 3 : style) {
      case 1:
        x = p - 1;
        break;
      case 2:
        x = (int64_t)(r >> 62) % p;
        break;
      default:
        x = (int64_t)((r >> 2) % (uint64_t)p);
    }
  }
  return a;
}

}  // namespace zpfuzz

#endif
