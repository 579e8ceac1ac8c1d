// BerlekampMassey64s_scr against the classical BerlekampMassey64s and
// FLINT's nmod_berlekamp_massey on the same 2t terms (a generic sequence,
// whose recurrence has degree t), timed in one process at t = 10^2 .. 10^5,
// p = 2^63 - 25 and the largest prime below 2^50.  Prints medians, the
// ratios scr / classical and scr / FLINT, and the words of W per term.  The
// classical routine is skipped above t = 10^4.  A second table grows the
// terms as a probe search does (16, then by an eighth, to 2t + 16): all the
// calls of BerlekampMassey64s_more with W carried on, against the same
// calls of BerlekampMassey64s_scr from scratch ("classic" column) and
// FLINT's incremental nmod_berlekamp_massey fed the new terms each time.
// Pin it: taskset -c 14 build/release/bench/bench_fast_bm
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "batch_timing.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#endif

namespace {

using zptest::P50;
using zptest::P63;

uint64_t rng_state = 0xBE5466CF34E90C6Cull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

}  // namespace

int main() {
  printf("processor: %s\n", zpbench::processor_name().c_str());
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s nmod_berlekamp_massey\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  zpbench::print_scr_heading("t", "W/term");
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    for (int t : {100, 1000, 10000, 100000}) {
      const int n = 2 * t;
      std::vector<int64_t> S((size_t)n), L((size_t)t + 1), K((size_t)t + 1);
      for (auto &x : S) x = (int64_t)(next_word() % (uint64_t)p);
      std::vector<int64_t> W((size_t)BerlekampMassey64s_itch(n));
      const int reps = t >= 10000 ? 3 : 7;
      int d = 0;
      double scr = zpbench::time_us(
          [&] {
            d = BerlekampMassey64s_scr(S.data(), n, L.data(), W.data(), p);
            benchmark::ClobberMemory();
          },
          reps);
      double clas = -1;
      if (t <= 10000) {
        std::vector<int64_t> w((size_t)(6 * t + 3));
        clas = zpbench::time_us(
            [&] {
              BerlekampMassey64s(S.data(), n, K.data(), w.data(), p);
              benchmark::ClobberMemory();
            },
            t >= 10000 ? 1 : reps);
        if (!std::equal(L.begin(), L.begin() + d + 1, K.begin()))
          printf("t %d: results differ from BerlekampMassey64s\n", t);
      }
      double fl = -1;
#ifdef ZP_HAVE_FLINT
      nmod_berlekamp_massey_t B;
      nmod_berlekamp_massey_init(B, (ulong)p);
      fl = zpbench::time_us(
          [&] {
            nmod_berlekamp_massey_start_over(B);
            nmod_berlekamp_massey_add_points(B, (const ulong *)S.data(), n);
            nmod_berlekamp_massey_reduce(B);
          },
          reps);
      if (nmod_poly_degree(nmod_berlekamp_massey_V_poly(B)) != d)
        printf("t %d: degree differs from FLINT\n", t);
      nmod_berlekamp_massey_clear(B);
#endif
      zpbench::print_scr_row(t, bits, scr, clas, fl, (double)W.size() / n);
    }
  }
  printf(
      "\ngrowing by an eighth: BerlekampMassey64s_more (scr), reruns of "
      "BerlekampMassey64s_scr (classic), FLINT fed each step's terms\n");
  zpbench::print_scr_heading("t", "calls");
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    for (int t : {100, 1000, 10000, 100000}) {
      const int n = 2 * t + 16;
      std::vector<int64_t> S((size_t)n), L((size_t)n / 2 + 1);
      for (auto &x : S) x = (int64_t)(next_word() % (uint64_t)p);
      std::vector<int> counts;
      for (int N = 16; N < n; N += std::max(16, N / 8)) counts.push_back(N);
      counts.push_back(n);
      std::vector<int64_t> W((size_t)BerlekampMassey64s_more_itch(n));
      const int reps = t >= 10000 ? 1 : 5;
      int d = 0;
      double more = zpbench::time_us(
          [&] {
            int m = 0;
            for (int N : counts) {
              d = BerlekampMassey64s_more(S.data(), m, N, L.data(), W.data(),
                                          p);
              m = N;
            }
          },
          reps);
      std::vector<int64_t> W2((size_t)BerlekampMassey64s_itch(n));
      double reruns = zpbench::time_us(
          [&] {
            for (int N : counts)
              BerlekampMassey64s_scr(S.data(), N, L.data(), W2.data(), p);
          },
          reps);
      double fl = -1;
#ifdef ZP_HAVE_FLINT
      nmod_berlekamp_massey_t B;
      nmod_berlekamp_massey_init(B, (ulong)p);
      fl = zpbench::time_us(
          [&] {
            nmod_berlekamp_massey_start_over(B);
            int m = 0;
            for (int N : counts) {
              nmod_berlekamp_massey_add_points(B, (const ulong *)S.data() + m,
                                               N - m);
              nmod_berlekamp_massey_reduce(B);
              m = N;
            }
          },
          reps);
      if (nmod_poly_degree(nmod_berlekamp_massey_V_poly(B)) != d)
        printf("t %d: degree differs from FLINT\n", t);
      nmod_berlekamp_massey_clear(B);
#endif
      zpbench::print_scr_row(t, bits, more, reruns, fl, (double)counts.size());
    }
  }
  return 0;
}
