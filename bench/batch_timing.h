// Timing for the benchmark programs whose tables are not one ours-against-
// one-baseline row (harness.h): the median time of one call, and the
// processor's name for the heading.
#ifndef ZP_BENCH_BATCH_TIMING_H
#define ZP_BENCH_BATCH_TIMING_H

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace zpbench {

// The calls of f in a batch of about 20 ms (at most 2^21).
template <class F>
long batch_for(F f) {
  long batch = 1;
  for (;;) {
    auto t0 = std::chrono::steady_clock::now();
    for (long r = 0; r < batch; r++) f();
    double us = std::chrono::duration<double, std::micro>(
                    std::chrono::steady_clock::now() - t0)
                    .count();
    if (us > 20000 || batch > (1L << 20)) return batch;
    batch *= 2;
  }
}

// Microseconds per call over one batch of n calls.
template <class F>
double per_call_us(F f, long n) {
  auto t0 = std::chrono::steady_clock::now();
  for (long r = 0; r < n; r++) f();
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now() - t0)
             .count() /
         (double)n;
}

// The upper of the middle two for an even count (harness.h's median takes
// their mean).
inline double upper_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median over `reps` batches of the time of one call of f, in microseconds;
// a batch lasts at least about 20 ms.
template <class F>
double time_us(F f, int reps) {
  const long batch = batch_for(f);
  std::vector<double> t;
  for (int k = 0; k < reps; k++) t.push_back(per_call_us(f, batch));
  return upper_median(t);
}

// Two calls timed in alternation, for their ratio on a machine whose speed
// drifts: batches of each (about 20 ms) one after the other, the order
// swapped every round, and the median of the rounds' ratios a / b beside
// the median times.  A slower or faster phase of the machine then moves
// both batches of a round alike.
struct PairTiming {
  double a_us, b_us, ratio;
};

template <class F, class G>
PairTiming time_pair_us(F a, G b, int rounds) {
  const long na = batch_for(a), nb = batch_for(b);
  std::vector<double> ta, tb, ratio;
  for (int k = 0; k < rounds; k++) {
    double x, y;
    if (k & 1) {
      y = per_call_us(b, nb);
      x = per_call_us(a, na);
    } else {
      x = per_call_us(a, na);
      y = per_call_us(b, nb);
    }
    ta.push_back(x);
    tb.push_back(y);
    ratio.push_back(x / y);
  }
  return PairTiming{upper_median(ta), upper_median(tb), upper_median(ratio)};
}

// A row of the fast routines' tables: size and modulus bits, the _scr
// routine's time, its classical twin's and FLINT's (each -1 when not
// measured: "-", and no ratio), the two ratios and the words of W per unit.
inline void print_scr_row(int n, int bits, double scr, double clas, double fl,
                          double words) {
  char cl[32] = "-", rc[32] = "-", ff[32] = "-", rf[32] = "-";
  if (clas > 0) {
    snprintf(cl, sizeof cl, "%.0f", clas);
    snprintf(rc, sizeof rc, "%.3f", scr / clas);
  }
  if (fl > 0) {
    snprintf(ff, sizeof ff, "%.0f", fl);
    snprintf(rf, sizeof rf, "%.3f", scr / fl);
  }
  printf("%8d %5d %12.0f %12s %12s %9s %10s %8.1f\n", n, bits, scr, cl, ff, rc,
         rf, words);
  fflush(stdout);
}

// Its heading, the first column and the unit of the last named.
inline void print_scr_heading(const char *size, const char *unit) {
  printf("%8s %5s %12s %12s %12s %9s %10s %8s\n", size, "bits", "scr_us",
         "classic_us", "flint_us", "scr/clas", "scr/flint", unit);
}

// The "model name" of /proc/cpuinfo, or "unknown processor".
inline std::string processor_name() {
  FILE *f = fopen("/proc/cpuinfo", "r");
  std::string name = "unknown processor";
  if (!f) return name;
  char line[512];
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "model name", 10) != 0) continue;
    const char *colon = strchr(line, ':');
    if (colon) {
      name = colon + 1 + (colon[1] == ' ');
      while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    }
    break;
  }
  fclose(f);
  return name;
}

}  // namespace zpbench

#endif
