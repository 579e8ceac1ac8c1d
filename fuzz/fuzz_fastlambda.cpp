// polLambda64s_scr against polLambda64s, word for word, with W of exactly the
// _itch size (ASan's redzones on both ends).  The input chooses the modulus
// (composite ones included: the product of linear factors needs no
// inverse, so the words still agree), the count of roots (short, or on
// either side of the point where the top product leaves the classical tier,
// or long) and a seed that expands into the roots, with runs of equal roots
// and edge values (0, 1, p - 1) mixed in.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/product_tree.h"
#include "fast_operands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

int first_tree_size() {
  int n = 2;
  while (zp::fast::subproduct_is_classical(n)) n++;
  return n;
}

int count(zpfuzz::Input &in) {
  const int c = first_tree_size();
  const unsigned mode = (unsigned)in.take(1);
  const int a = (int)in.take(2);
  switch (mode % 4) {
    case 0:
      return a % 40 - 2;  // n <= 0 is the empty product
    case 1:
      return c - 8 + a % 16;
    case 2:
      return 2 * c - 8 + a % 16;
    default:
      return 1 + a % 2000;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = zpfuzz::kFastModuli[in.take(1) % zpfuzz::kFastModuliCount];
  const unsigned style = (unsigned)in.take(1) % 4;
  uint64_t draws = in.take(8);
  const int n = count(in);
  std::vector<int64_t> v(n > 0 ? (size_t)n : 1);
  for (size_t i = 0; i < v.size(); i++) {
    const uint64_t r = zptest::splitmix64(draws);
    if (style == 1)
      v[i] = p - 1;  // the largest coefficients and Chinese remainders
    else if (style == 2 && i > 0 && (r & 1))
      v[i] = v[i - 1];  // repeated roots
    else if (style == 3)
      v[i] = (int64_t)(r >> 62) % p;  // mostly zeros and ones
    else
      v[i] = (int64_t)((r >> 2) % (uint64_t)p);
  }
  const size_t words = (size_t)(n > 0 ? n : 0) + 1;
  std::vector<int64_t> want(words, -7), got(words, -7);
  std::vector<int64_t> Wc((size_t)(n > 0 ? n : 0) + 2);
  std::vector<int64_t> W((size_t)polLambda64s_itch(n));
  polLambda64s(v.data(), n, want.data(), Wc.data(), p);
  polLambda64s_scr(v.data(), n, got.data(), W.data(), p);
  if (memcmp(got.data(), want.data(), words * sizeof(int64_t)) != 0)
    FUZZ_FAIL("words differ");
  return 0;
}
