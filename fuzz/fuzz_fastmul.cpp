// polmul64s_scr and polsqr64s_scr against polmul64s and polsqr64s, word
// for word, with W of exactly the _itch size (ASan's redzones on both ends)
// and every aliasing form the classical contract allows.  Self-contained:
// the input chooses the modulus, the degrees (on both sides of each
// crossover), the form and a seed that expands into the coefficients, with
// edge values (0, 1, p - 1) mixed in.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast_operands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

// Two degrees from the input: short ones, any two below 1400, or the
// shorter near the Karatsuba or a transform crossover (400; 640 and 700
// with the IFMA kernel, 2000 with the portable one) with the longer up to
// 3000 beyond it.
struct Degrees {
  int shorter, longer;
};
Degrees degrees(zpfuzz::Input &in) {
  unsigned mode = (unsigned)in.take(1);
  int a = (int)in.take(2), b = (int)in.take(2);
  switch (mode % 5) {
    case 0:
      return {a % 41 - 1, b % 41 - 1};
    case 1:
      return {a % 1401 - 1, b % 1401 - 1};
    case 2:
      return {390 + a % 20, 390 + a % 20 + b % 3000};
    case 3:
      return {630 + a % 80, 630 + a % 80 + b % 3000};
    default:
      return {1990 + a % 20, 1990 + a % 20 + b % 3000};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = zpfuzz::kFastModuli[in.take(1) % zpfuzz::kFastPrimes];
  const unsigned form = (unsigned)in.take(1);
  const unsigned style = (form >> 4) % 3;
  uint64_t draws = in.take(8);
  const bool square = form & 8;
  const Degrees ds = degrees(in);
  const int dA = form & 4 ? ds.longer : ds.shorter;
  const unsigned alias = form % 4;  // 0 apart, 1 C is A, 2 C is B, 3 all one
  const int dB = square || alias == 3 ? dA : form & 4 ? ds.shorter : ds.longer;
  std::vector<int64_t> a = zpfuzz::fast_operand(dA, p, draws, style);
  std::vector<int64_t> b =
      alias == 3 ? a : zpfuzz::fast_operand(dB, p, draws, style);
  if (dA < 0 || dB < 0) {
    int64_t w[1] = {0};
    int64_t c[1] = {-7};
    int got = square ? polsqr64s_scr(a.data(), c, dA, p, w)
                     : polmul64s_scr(a.data(), b.data(), c, dA, dB, p, w);
    if (got != -1 || c[0] != -7) FUZZ_FAIL("zero operand");
    return 0;
  }
  const size_t n = (size_t)dA + (size_t)dB + 1;
  std::vector<int64_t> want(n),
      W((size_t)(square ? polsqr64s_itch(dA) : polmul64s_itch(dA, dB)));
  int want_deg = square ? polsqr64s(a.data(), want.data(), dA, p)
                        : polmul64s(a.data(), b.data(), want.data(), dA, dB, p);
  // The result array is an operand's array grown to n words where aliased.
  std::vector<int64_t> A = a, B = b, C(n, -7);
  A.resize(n > A.size() ? n : A.size());
  B.resize(n > B.size() ? n : B.size());
  int64_t *pc = C.data();
  int got;
  if (square) {
    if (alias & 1) pc = A.data();
    got = polsqr64s_scr(A.data(), pc, dA, p, W.data());
  } else {
    const int64_t *pb = B.data();
    if (alias == 1) pc = A.data();
    if (alias == 2) pc = B.data();
    if (alias == 3) pc = A.data(), pb = A.data();
    got = polmul64s_scr(A.data(), pb, pc, dA, dB, p, W.data());
  }
  if (got != want_deg) FUZZ_FAIL("degree differs");
  if (memcmp(pc, want.data(), n * sizeof(int64_t)) != 0)
    FUZZ_FAIL("words differ");
  return 0;
}
