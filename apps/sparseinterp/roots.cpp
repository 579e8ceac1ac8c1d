// The roots of the recurrence.  A correct run's recurrence is a product of
// distinct nonzero linear factors, so the split runs on it at once, after
// the reset of the generator that polroots64s makes: the same draws, so
// the same roots in the same order as polroots64s would give, without its
// x^(p-1) mod f and gcd, which only confirm what the split checks anyway.
// On any other recurrence the split fails on some factor (its line goes to
// the progress descriptor) and leaves those roots unwritten, or a repeated
// root comes out twice: either way fewer distinct roots than the degree
// come back, the failure the pipeline already handles.
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "pipeline.h"
#include "stdout_redirect.h"
#include "zpoly64.h"

namespace si {

std::vector<int64_t> find_roots(const std::vector<int64_t> &L, int degree,
                                const Mod &P, int progress_fd,
                                Progress *progress) {
  if (degree <= 0) return {};
  std::vector<int64_t> A(L.begin(), L.begin() + degree + 1);
  std::vector<int64_t> V((size_t)degree, -1);  // a root is never negative
  std::vector<int64_t> W((size_t)polsplit64s_itch(degree));
  {
    // The lines go out at once, each after any progress line left open.
    StdoutRedirect redirect(progress_fd);
    if (progress) progress->end_line();
    printf("roots: deg(f)=%d\n", degree);
    fflush(stdout);
    if (A[(size_t)degree] != 1) monic64s(A.data(), degree, P.m());
    seed = 1;
    mult = 6364136223846793003ull;
    const clock_t t0 = clock();
    {
      Heartbeat hb(progress, "roots of degree " + std::to_string(degree));
      polsplit64s_scr(A.data(), degree, V.data(), W.data(), P.m());
    }
    if (progress) progress->end_line();
    printf("Roots: split time=%10d ms\n", (int)((clock() - t0) / 1000));
  }
  std::vector<int64_t> sorted(V);
  std::sort(sorted.begin(), sorted.end());
  if (sorted.front() < 0 ||
      std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (!sorted.empty() && sorted.front() < 0) sorted.erase(sorted.begin());
    return sorted;  // fewer than the degree
  }
  return V;
}

}  // namespace si
