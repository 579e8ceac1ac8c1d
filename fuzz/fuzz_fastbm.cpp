// BerlekampMassey64s_scr against BerlekampMassey64s, word for word (the
// degree and L), with W of exactly the _itch size (ASan's redzones on both
// ends).  The input chooses the modulus (a composite one is broken input,
// where only a defined result is promised and the fast routine runs alone),
// the length (short, or near the half-gcd's crossover), the degree of a
// planted recurrence (0: random terms), runs of zero terms at either end,
// and a seed for the terms.  BerlekampMassey64s_more the same on n terms
// after a call on m of them (m from the input), its W carried on into one
// of exactly the _itch size for n.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "fast/gcd_crossover.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

const int64_t kModuli[] = {2,
                           3,
                           65537,
                           INT64_C(1125899906842597),     // 2^50 - 27
                           INT64_C(9223372036854775783),  // 2^63 - 25
                           INT64_C(1) << 62};             // composite

int64_t mulmod(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((unsigned __int128)a * (uint64_t)b % (uint64_t)p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = kModuli[in.take(1) % 6];
  const unsigned form = (unsigned)in.take(1);
  const unsigned len = (unsigned)in.take(2), deg = (unsigned)in.take(2);
  uint64_t draws = in.take(8);
  const int cross = (int)zp::fast::gcd_crossovers().half_gcd;
  const int n = (form & 1) ? (int)(len % 64) : cross - 8 + (int)(len % 600);
  const int r = n > 1 ? (int)(deg % (unsigned)(n / 2 + 1)) : 0;
  auto residue = [&] {
    return (int64_t)(zptest::splitmix64(draws) % (uint64_t)p);
  };
  std::vector<int64_t> s((size_t)(n > 0 ? n : 1), 0), c((size_t)r);
  for (auto &x : c) x = residue();
  for (int k = 0; k < n; k++) {
    if (r == 0 || k < r) {
      s[(size_t)k] = residue();
      continue;
    }
    uint64_t v = 0;
    for (int i = 0; i < r; i++)
      v = (v + (uint64_t)mulmod(c[(size_t)i], s[(size_t)(k - r + i)], p)) %
          (uint64_t)p;
    s[(size_t)k] = (int64_t)v;
  }
  const int zeros_front = (form >> 1) & 1 ? (int)((form >> 2) % 32) * 7 : 0;
  const int zeros_back = (form >> 7) & 1 ? 13 : 0;
  for (int k = 0; k < zeros_front && k < n; k++) s[(size_t)k] = 0;
  for (int k = n - zeros_back; k < n; k++)
    if (k >= 0) s[(size_t)k] = 0;
  const int t = n > 0 ? n / 2 : 0;
  std::vector<int64_t> L2((size_t)t + 1),
      W2((size_t)BerlekampMassey64s_itch(n));
  const int got = BerlekampMassey64s_scr(s.data(), n, L2.data(), W2.data(), p);
  if (got < -1 || got > t) FUZZ_FAIL("degree out of range");
  const int m = (int)(in.take(2) % (unsigned)(n > 0 ? n + 1 : 1));
  std::vector<int64_t> Wm((size_t)BerlekampMassey64s_more_itch(m)),
      Lm((size_t)m / 2 + 1), L3((size_t)t + 1);
  BerlekampMassey64s_more(s.data(), 0, m, Lm.data(), Wm.data(), p);
  std::vector<int64_t> Wn((size_t)BerlekampMassey64s_more_itch(n));
  for (size_t i = 0; i < Wm.size() && i < Wn.size(); i++) Wn[i] = Wm[i];
  const int more =
      BerlekampMassey64s_more(s.data(), m, n, L3.data(), Wn.data(), p);
  if (more < -1 || more > t) FUZZ_FAIL("degree out of range (more)");
  if (p == (INT64_C(1) << 62)) return 0;
  if (more != got) FUZZ_FAIL("degree differs (more)");
  for (int i = 0; i <= got; i++)
    if (L2[(size_t)i] != L3[(size_t)i]) FUZZ_FAIL("L differs (more)");
  std::vector<int64_t> L1((size_t)t + 1), W1((size_t)(6 * t + 3));
  const int want = BerlekampMassey64s(s.data(), n, L1.data(), W1.data(), p);
  if (got != want) FUZZ_FAIL("degree differs");
  for (int i = 0; i <= want; i++)
    if (L1[(size_t)i] != L2[(size_t)i]) FUZZ_FAIL("L differs");
  return 0;
}
