// poldiv64s_scr against poldiv64s, word for word, with W of exactly the
// _itch size (ASan's redzones on both ends).  Self-contained: the input
// chooses the modulus (composite ones included, where only the definedness
// of the result and the agreement of the two routines on a unit leading
// coefficient are promised), the shape (short, or on either side of the
// crossover: a divisor near its minimum degree under a long quotient, a
// quotient near its minimum length over a long divisor, balanced near the
// work bound), a leading
// coefficient that may be zero, and a seed that expands into the
// coefficients, with edge values (0, 1, p - 1) mixed in.  The shapes near
// the crossover follow the process kernel's (div_crossovers()).
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/division_crossover.h"
#include "fast_operands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

// The quotient length and the divisor's degree.
struct Shape {
  int nq, dB;
};
Shape shape(zpfuzz::Input &in) {
  const zp::fast::DivCrossovers &x = zp::fast::div_crossovers();
  const int kD = (int)x.min_divisor, kQ = (int)x.min_quotient;
  const int w = (int)x.work_side;
  unsigned mode = (unsigned)in.take(1);
  int a = (int)in.take(2), b = (int)in.take(2);
  switch (mode % 5) {
    case 0:
      return {a % 42 - 1, b % 41 - 1};  // nq <= 0 is dA < dB
    case 1:
      return {1 + a % 1500, b % 1500};
    case 2:
      return {5900 + a % 300, kD - 8 + b % 16};
    case 3:
      return {kQ - 6 + a % 12, 47000 + b % 2000};
    default:
      return {w - 10 + a % 20, w - 10 + b % 20};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = zpfuzz::kFastModuli[in.take(1) % zpfuzz::kFastModuliCount];
  const unsigned form = (unsigned)in.take(1);
  const unsigned style = form % 3;
  uint64_t draws = in.take(8);
  const Shape s = shape(in);
  if (s.dB < 0) return 0;  // the classical routine's exit, not fuzzed here
  const int dB = s.dB, dA = s.nq + dB - 1;
  std::vector<int64_t> a =
      zpfuzz::fast_operand(dA < 0 ? 0 : dA, p, draws, style);
  std::vector<int64_t> b = zpfuzz::fast_operand(dB, p, draws, style);
  // A zero leading coefficient one time in eight, else the input's own.
  if ((form >> 2) % 8 == 0) b[(size_t)dB] = 0;
  std::vector<int64_t> want = a, got = a;
  std::vector<int64_t> W((size_t)poldiv64s_itch(dA, dB));
  int want_deg = poldiv64s(want.data(), b.data(), dA, dB, p);
  int got_deg = poldiv64s_scr(got.data(), b.data(), dA, dB, p, W.data());
  if (got_deg != want_deg) FUZZ_FAIL("degree differs");
  if (memcmp(got.data(), want.data(), got.size() * sizeof(int64_t)) != 0)
    FUZZ_FAIL("words differ");
  return 0;
}
