// polmultieval64s_scr against polmultieval64s, word for word, with W of
// exactly the _itch size (ASan's redzones on both ends).  The input chooses
// the modulus (composite ones included: the tree divides only by monic
// polynomials, so the values still agree), the degree and the count of
// points (short; either side of the crossover; a polynomial longer than
// the points; points in blocks with a last short one), whether the values
// replace the points, and a seed that expands into coefficients and
// points, with edge values (0, 1, p - 1) and points at or above p mixed in.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/tree_crossover.h"
#include "fast_operands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

struct Shape {
  int dA, n;
};

Shape shape(zpfuzz::Input &in) {
  const int c = (int)zp::fast::kMultievalMinPoints;
  const unsigned mode = (unsigned)in.take(1);
  const int a = (int)in.take(2), b = (int)in.take(2);
  switch (mode % 5) {
    case 0:
      return {a % 40 - 1, b % 40 - 1};
    case 1:
      return {c - 8 + a % 16, c - 8 + b % 16};
    case 2:
      return {c + a % 1500, c + b % 200};  // reduced modulo the root first
    case 3:
      return {c + a % 100, 2 * c + b % 1000};  // blocks
    default:
      return {a % 1200, 1 + b % 1200};
  }
}

int64_t word(uint64_t r, int64_t p, unsigned style) {
  switch (style) {
    case 1:
      return p - 1;  // the largest coefficients and Chinese remainders
    case 2:
      return (int64_t)(r >> 62) % p;  // mostly zeros and ones
    default:
      return (int64_t)((r >> 2) % (uint64_t)p);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = zpfuzz::kFastModuli[in.take(1) % zpfuzz::kFastModuliCount];
  const unsigned form = (unsigned)in.take(1);
  const unsigned style = form % 3;
  const bool in_place = (form >> 2) & 1, wide_points = (form >> 3) & 1;
  uint64_t draws = in.take(8);
  const Shape s = shape(in);
  std::vector<int64_t> a(s.dA < 0 ? 1 : (size_t)s.dA + 1);
  for (auto &c : a) c = word(zptest::splitmix64(draws), p, style);
  std::vector<int64_t> x(s.n < 1 ? 1 : (size_t)s.n);
  for (auto &v : x) {
    const uint64_t r = zptest::splitmix64(draws);
    v = wide_points && (r & 1) ? (int64_t)(r >> 1) : word(r, p, style);
  }
  std::vector<int64_t> want(x.size(), -7), got(x.size(), -7);
  std::vector<int64_t> W((size_t)polmultieval64s_itch(s.dA, s.n));
  polmultieval64s(a.data(), s.dA, x.data(), want.data(), s.n, p);
  int64_t *y = got.data();
  if (in_place) {
    got = x;
    y = got.data();
    polmultieval64s_scr(a.data(), s.dA, y, y, s.n, p, W.data());
    if (s.n <= 0) got = want;  // nothing written either way
  } else {
    polmultieval64s_scr(a.data(), s.dA, x.data(), y, s.n, p, W.data());
  }
  if (memcmp(got.data(), want.data(), got.size() * sizeof(int64_t)) != 0)
    FUZZ_FAIL("values differ");
  return 0;
}
