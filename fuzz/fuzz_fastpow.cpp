// polpowmod64s_scr against polpowmod64s, word for word (the degree, C up to
// it, and A, which both divide in place when dA >= dB), with W of exactly
// the _itch size (ASan's redzones on both ends).  The input chooses the
// modulus (composite ones included: the two agree on a unit leading
// coefficient, and broken input must stay defined), a modulus degree that
// is short or near the crossover, the base's degree (linear bases take
// their own product), the exponent (short, p - 1, (p - 1) / 2 or any), a
// leading coefficient that may be zero, and a seed that expands into the
// coefficients, with edge values mixed in.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/powering_crossover.h"
#include "fast_operands.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = zpfuzz::kFastModuli[in.take(1) % zpfuzz::kFastModuliCount];
  const unsigned form = (unsigned)in.take(1);
  uint64_t draws = in.take(8);
  const int kMin = zp::fast::kPowmodMinModulus;
  const unsigned sizes = (unsigned)in.take(2);
  const int dB = (form & 1) ? (int)(sizes % 40) : kMin - 4 + (int)(sizes % 300);
  const unsigned shape = (unsigned)in.take(1);
  const int dA = shape % 4 == 0   ? 1
                 : shape % 4 == 1 ? (int)(shape >> 2) % 6 - 1
                                  : (int)((shape >> 2) * 37u % (2u * dB + 6));
  const uint64_t e = in.take(8);
  int64_t n;
  switch ((form >> 1) % 4) {
    case 0:
      n = (int64_t)(e % 70000) - 2;  // 0 and below too
      break;
    case 1:
      n = p - 1;
      break;
    case 2:
      n = (p - 1) / 2;
      break;
    default:
      n = (int64_t)(e >> 1);
  }
  const unsigned style = (form >> 3) % 3;
  std::vector<int64_t> a = zpfuzz::fast_operand(dA, p, draws, style);
  if (a.empty()) a.push_back(0);  // dA = -1: one word all the same
  std::vector<int64_t> b = zpfuzz::fast_operand(dB, p, draws, style);
  if ((form >> 5) % 8 == 0) b[(size_t)dB] = 0;
  if (b[(size_t)dB] == 0 && dB == 0) return 0;  // division by zero: exits
  std::vector<int64_t> ca((size_t)(dB > 1 ? dB : 1)), cb = ca;
  std::vector<int64_t> Wc((size_t)(2 * dB > 1 ? 2 * dB - 1 : 1));
  std::vector<int64_t> W((size_t)polpowmod64s_itch(dA, dB));
  std::vector<int64_t> a2 = a;
  int want =
      polpowmod64s(a.data(), n, b.data(), dA, dB, ca.data(), Wc.data(), p);
  int got =
      polpowmod64s_scr(a2.data(), n, b.data(), dA, dB, cb.data(), W.data(), p);
  if (got != want) FUZZ_FAIL("degree differs");
  if (want >= 0 &&
      memcmp(ca.data(), cb.data(), (size_t)(want + 1) * sizeof(int64_t)) != 0)
    FUZZ_FAIL("words differ");
  if (a != a2) FUZZ_FAIL("A differs");
  return 0;
}
