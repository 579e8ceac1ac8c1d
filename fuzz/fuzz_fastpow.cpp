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
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

const int64_t kModuli[] = {2,
                           3,
                           7,
                           65537,
                           INT64_C(4294967291),
                           INT64_C(1125899906842597),  // 2^50 - 27
                           INT64_C(4611686018427387847),
                           INT64_C(9223372036854775783),  // 2^63 - 25
                           15,
                           INT64_C(1) << 62};  // composite: broken input

std::vector<int64_t> operand(int d, int64_t p, uint64_t &s, unsigned style) {
  std::vector<int64_t> a(d < 0 ? 1 : (size_t)d + 1, 0);
  if (d < 0) return a;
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

void fail(const char *what) {
  fprintf(stderr, "fuzz_fastpow: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = kModuli[in.take(1) % 10];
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
  std::vector<int64_t> a = operand(dA, p, draws, style);
  std::vector<int64_t> b = operand(dB, p, draws, style);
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
  if (got != want) fail("degree differs");
  if (want >= 0 &&
      memcmp(ca.data(), cb.data(), (size_t)(want + 1) * sizeof(int64_t)) != 0)
    fail("words differ");
  if (a != a2) fail("A differs");
  return 0;
}
