// The roots of the recurrence by the library's fast routines, with the
// progress lines of polroots64s (which prints them itself, the fast
// routines print nothing): the same road, powering, gcd and split, the same
// reset of the generator, so the roots come out in polroots64s's order.
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "pipeline.h"
#include "stdout_redirect.h"
#include "zpoly64.h"

namespace si {

namespace {

int elapsed_ms(clock_t t0, clock_t t1) { return (int)((t1 - t0) / 1000); }

// polroots64s's steps and lines on standard output.  W has
// polroots64s_itch(dA) words (it covers every step below).
int roots_with_lines(int64_t *A, int dA, int64_t *V, int64_t *W, int64_t p) {
  printf("roots: deg(f)=%d\n", dA);
  if (dA >= 1 && A[0] == 0) {
    int m = 1;
    while (m < dA && A[m] == 0) m++;
    V[0] = 0;
    return 1 + roots_with_lines(A + m, dA - m, V + 1, W, p);
  }
  if (A[dA] != 1) monic64s(A, dA, p);
  int64_t x[2] = {0, 1};
  clock_t t0 = clock();
  int g = polpowmod64s_scr(x, p - 1, A, 1, dA, W, W + dA, p);
  clock_t t1 = clock();
  printf("Roots: powmod: x^(p-1) mod f = x^%d + ... time = %10d ms\n", g,
         elapsed_ms(t0, t1));
  int count;
  if (g == 0 && W[0] == 1) {
    count = dA;
  } else {
    if (g < 0) {
      W[0] = p - 1;
      g = 0;
    } else {
      W[0] = W[0] == 0 ? p - 1 : W[0] - 1;
    }
    count = polgcd64s_scr(A, W, dA, g, p, W + dA);
  }
  printf("Roots: def(f)=%d  #roots=%d\n", dA, count);
  if (count == 0) return 0;
  seed = 1;
  mult = 6364136223846793003ull;
  t0 = clock();
  polsplit64s_scr(A, count, V, W, p);
  t1 = clock();
  printf("Roots: split time=%10d ms\n", elapsed_ms(t0, t1));
  return count;
}

}  // namespace

std::vector<int64_t> find_roots(const std::vector<int64_t> &L, int degree,
                                const Mod &P, int progress_fd,
                                Progress *progress) {
  std::vector<int64_t> A(L.begin(), L.begin() + degree + 1);
  std::vector<int64_t> V(std::max(degree, 1));
  std::vector<int64_t> W((size_t)polroots64s_itch(degree));
  int count;
  {
    StdoutRedirect redirect(progress_fd);
    Heartbeat hb(progress, "roots of degree " + std::to_string(degree));
    count = roots_with_lines(A.data(), degree, V.data(), W.data(), P.m());
  }
  V.resize(count);
  return V;
}

}  // namespace si
