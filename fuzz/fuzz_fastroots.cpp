// polroots64s_scr against polroots64s: the count, V in order and the
// generator words afterwards (A is overwritten by both, differently), with W of
// exactly the _itch size (ASan's redzones on both ends).  The input chooses the
// prime, how many distinct roots (short products, or near the powering
// crossover where the split changes tiers), whether 0 is a root, how many roots
// repeat, a random factor beside them, the leading coefficient, and a seed for
// the roots. A composite modulus is broken input: only a defined result is
// promised, so there the fast routine runs alone.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/powering_crossover.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

const int64_t kModuli[] = {3,
                           7,
                           257,
                           65537,
                           INT64_C(4294967291),
                           INT64_C(1125899906842597),     // 2^50 - 27
                           INT64_C(9223372036854775783),  // 2^63 - 25
                           15};                           // composite

typedef std::vector<int64_t> Poly;

int64_t mulmod(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((unsigned __int128)a * (uint64_t)b % (uint64_t)p);
}

// f <- f (x - r)
void times_linear(Poly &f, int64_t r, int64_t p) {
  f.push_back(0);
  const uint64_t q = (uint64_t)p;  // sums of two residues fit a word
  for (size_t i = f.size() - 1; i > 0; i--)
    f[i] =
        (int64_t)(((uint64_t)f[i - 1] + q - (uint64_t)mulmod(f[i], r, p)) % q);
  f[0] = (int64_t)((q - (uint64_t)mulmod(f[0], r, p)) % q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = kModuli[in.take(1) % 8];
  const unsigned form = (unsigned)in.take(1);
  const unsigned count = (unsigned)in.take(2);
  uint64_t draws = in.take(8);
  const int kMin = zp::fast::kPowmodMinModulus;
  int n = (form & 1) ? (int)(count % 40) : kMin - 8 + (int)(count % 200);
  if (n > p - 1) n = (int)(p - 1);
  Poly f = {1};
  std::vector<int64_t> roots;
  while ((int)roots.size() < n) {
    int64_t r = 1 + (int64_t)(zptest::splitmix64(draws) % (uint64_t)(p - 1));
    bool seen = false;
    for (int64_t y : roots) seen |= y == r;
    if (seen) continue;
    roots.push_back(r);
    times_linear(f, r, p);
  }
  const int repeats = (int)((form >> 1) % 4) * 3;
  for (int i = 0; i < repeats && i < n; i++)
    times_linear(f, roots[(size_t)i], p);
  if ((form >> 3) & 1) times_linear(f, 0, p);
  const int extra = (int)((form >> 4) % 4);  // a random factor of that degree
  if (extra > 0) {
    Poly e((size_t)extra + 1);
    for (auto &c : e) c = (int64_t)(zptest::splitmix64(draws) % (uint64_t)p);
    e[(size_t)extra] = 1;
    Poly g(f.size() + (size_t)extra, 0);
    for (size_t i = 0; i < f.size(); i++)
      for (size_t j = 0; j < e.size(); j++)
        g[i + j] =
            (int64_t)(((uint64_t)g[i + j] + (uint64_t)mulmod(f[i], e[j], p)) %
                      (uint64_t)p);
    f = g;
  }
  if ((form >> 6) & 1) {
    // The split alone on the distinct factors, from a generator state of
    // the input's (0 included: the failure line), V prefilled so that the
    // words a failure leaves unwritten are compared too.
    if (n < 1 || p == 15) return 0;
    Poly g((size_t)n + 1, 0);
    g[0] = 1;
    for (int i = 0; i < n; i++) {
      for (int j = i + 1; j > 0; j--)
        g[(size_t)j] =
            (int64_t)(((uint64_t)g[(size_t)j - 1] + (uint64_t)p -
                       (uint64_t)mulmod(g[(size_t)j], roots[(size_t)i], p)) %
                      (uint64_t)p);
      g[0] = (int64_t)(((uint64_t)p -
                        (uint64_t)mulmod(g[0], roots[(size_t)i], p)) %
                       (uint64_t)p);
    }
    const UINT64 s0 = in.take(2), m0 = in.take(8);
    Poly A1 = g, A2 = g, V1((size_t)n, -7), V2((size_t)n, -7);
    std::vector<int64_t> W1((size_t)(3 * n - 1)),
        W2((size_t)polsplit64s_itch(n));
    seed = s0, mult = m0;
    polsplit64s(A1.data(), n, V1.data(), W1.data(), p);
    const UINT64 s1 = seed, m1 = mult;
    seed = s0, mult = m0;
    polsplit64s_scr(A2.data(), n, V2.data(), W2.data(), p);
    if (V1 != V2) FUZZ_FAIL("split roots differ");
    if (seed != s1 || mult != m1) FUZZ_FAIL("split generator differs");
    return 0;
  }
  const int64_t lead = 1 + (int64_t)(in.take(1) % 5);
  for (auto &c : f) c = mulmod(c, lead % p, p);
  const int dA = (int)f.size() - 1;
  if (f[(size_t)dA] == 0) return 0;
  std::vector<int64_t> A2 = f, V2((size_t)(dA > 0 ? dA : 1));
  std::vector<int64_t> W2((size_t)polroots64s_itch(dA));
  seed = 9;
  mult = 11;
  const int got = polroots64s_scr(A2.data(), dA, V2.data(), W2.data(), p);
  if (got < 0 || got > dA) FUZZ_FAIL("count out of range");
  if (p == 15) return 0;
  const UINT64 s2 = seed, m2 = mult;
  std::vector<int64_t> A1 = f, V1((size_t)(dA > 0 ? dA : 1));
  std::vector<int64_t> W1((size_t)(dA > 0 ? 3 * dA - 1 : 1));
  seed = 9;
  mult = 11;
  const int want = polroots64s(A1.data(), dA, V1.data(), W1.data(), p);
  if (got != want) FUZZ_FAIL("count differs");
  if (memcmp(V1.data(), V2.data(), (size_t)want * sizeof(int64_t)) != 0)
    FUZZ_FAIL("roots differ");
  if (seed != s2 || mult != m2) FUZZ_FAIL("generator differs");
  return 0;
}
