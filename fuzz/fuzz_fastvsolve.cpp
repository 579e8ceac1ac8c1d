// VandermondeSolve64s_scr against VandermondeSolve64s, word for word in X, M
// and Q, and in what they print, with W of exactly the _itch size (ASan's
// redzones on both ends).  The input chooses a prime modulus (the solver
// inverts; p = 2 and 3 give equal nodes at every length here), the count
// of nodes (short, either side of the crossover, or long), k0 (zero, small
// of either sign, or extreme), whether a node repeats or is zero, whether
// the weights replace the nodes, and a seed that expands into nodes and
// sums, with edge values mixed in.  Standard output is captured through a
// temporary file, as the message of equal nodes goes there.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "fast/tree_crossover.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

const int64_t kPrimes[] = {2,
                           3,
                           101,
                           65537,
                           INT64_C(1125899906842597),      // 2^50 - 27
                           INT64_C(9223372036854775783)};  // 2^63 - 25

int count(zpfuzz::Input &in) {
  const int c = (int)zp::fast::kVandermondeMinNodes;
  const unsigned mode = (unsigned)in.take(1);
  const int a = (int)in.take(2);
  switch (mode % 3) {
    case 0:
      return a % 40 - 2;
    case 1:
      return c - 4 + a % 8;
    default:
      return 1 + a % 1500;
  }
}

int exponent(unsigned k) {
  static const int rows[] = {0, 1, 2, -1, -3, 40, INT_MAX, INT_MIN};
  return rows[k % 8];
}

// What f prints to standard output (the fuzzer's initializer points it at
// /dev/null; it is moved to a file and back around the call).
template <class F>
std::string printed(F f) {
  fflush(stdout);
  FILE *t = tmpfile();
  if (!t) abort();
  const int saved = dup(1);
  dup2(fileno(t), 1);
  f();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  rewind(t);
  char buf[256];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, t)) > 0) out.append(buf, got);
  fclose(t);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zpfuzz::Input in{data, size};
  const int64_t p = kPrimes[in.take(1) % 6];
  const unsigned form = (unsigned)in.take(1);
  const int k0 = exponent(form);
  const bool repeat = (form >> 3) & 1, zero = (form >> 4) & 1;
  const bool in_place = (form >> 5) & 1, top = (form >> 6) & 1;
  uint64_t draws = in.take(8);
  const int n = count(in);
  const size_t len = n > 0 ? (size_t)n : 1;
  std::vector<int64_t> V(len), S(len);
  for (size_t j = 0; j < len; j++) {
    const uint64_t r = zptest::splitmix64(draws);
    V[j] = (int64_t)((r >> 1) % (uint64_t)p);
    S[j] = top ? p - 1 : (int64_t)(zptest::splitmix64(draws) % (uint64_t)p);
  }
  if (repeat && n >= 2) V[len - 1] = V[len / 3];
  if (zero) V[len / 2] = 0;
  std::vector<int64_t> Xw(len, -7), Mw(len + 1, -7), Qw(len + 1, -7);
  std::vector<int64_t> Mg(len + 1, -7), Qg(len + 1, -7);
  std::vector<int64_t> Xg = in_place ? V : std::vector<int64_t>(len, -7);
  std::vector<int64_t> W((size_t)VandermondeSolve64s_itch(n));
  const std::string want = printed([&] {
    VandermondeSolve64s(V.data(), S.data(), n, Xw.data(), Mw.data(), Qw.data(),
                        k0, p);
  });
  const std::string got = printed([&] {
    VandermondeSolve64s_scr(in_place ? Xg.data() : V.data(), S.data(), n,
                            Xg.data(), Mg.data(), Qg.data(), k0, p, W.data());
  });
  if (got != want) FUZZ_FAIL("messages differ");
  if (in_place && n >= 1) {
    // Unwritten weights keep the nodes there, as the classical ones keep -7.
    for (size_t j = 0; j < len; j++)
      if (Xw[j] == -7) Xw[j] = V[j];
  }
  if (n >= 1 && Xg != Xw) FUZZ_FAIL("X differs");
  if (Mg != Mw) FUZZ_FAIL("M differs");
  if (Qg != Qw) FUZZ_FAIL("Q differs");
  return 0;
}
