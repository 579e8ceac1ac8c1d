// The search both tuning programs share: two routines timed at a list of
// sizes in alternating batches, each keeping its fastest batch (other work
// on the machine only ever slows a batch down), over several passes that
// each keep a size's fastest, and the smallest size from which the second
// routine wins at every size measured.
#ifndef ZPOLY64_BENCH_TUNE_CROSSOVER_SEARCH_H
#define ZPOLY64_BENCH_TUNE_CROSSOVER_SEARCH_H

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "internal/word.h"

namespace {

using zp::i64;
using zp::u64;

// A volatile sink keeps results alive.
volatile zp::u64 sink;

using Clock = std::chrono::steady_clock;

double elapsed_ns(Clock::time_point t0, Clock::time_point t1) {
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

// First and second routine (the portable and the vector kernel, or the
// classical and the fast routine).
struct Timing {
  double portable_ns, vector_ns;
};

// Nanoseconds per call of the fastest batch of each, batches of at least
// ~30 us of the portable kernel.
Timing time_pair(int rounds, const std::function<void()> &portable,
                 const std::function<void()> &vector) {
  long batch = 1;
  for (;;) {
    auto t0 = Clock::now();
    for (long r = 0; r < batch; r++) portable();
    if (elapsed_ns(t0, Clock::now()) > 30000 || batch > (1L << 24)) break;
    batch *= 2;
  }
  double best_p = 1e300, best_v = 1e300;
  for (int r = 0; r < rounds; r++) {
    auto t0 = Clock::now();
    for (long i = 0; i < batch; i++) portable();
    auto t1 = Clock::now();
    for (long i = 0; i < batch; i++) vector();
    auto t2 = Clock::now();
    best_p = std::min(best_p, elapsed_ns(t0, t1));
    best_v = std::min(best_v, elapsed_ns(t1, t2));
  }
  return Timing{best_p / (double)batch, best_v / (double)batch};
}

// One threshold: the sizes measured, their timings and the choice.
struct Crossover {
  const char *name, *size_meaning;
  i64 compiled;
  std::vector<i64> sizes;
  std::vector<Timing> timings;
  i64 chosen = -1;  // -1: the second does not win at the largest size
  const char *first = "portable", *second = "vector";
};

// One more pass of tune over c's sizes, each size keeping its fastest.
void another_pass(Crossover &c, void (*tune)(Crossover &, int), int rounds) {
  Crossover pass = c;
  pass.timings.clear();
  tune(pass, rounds);
  if (c.timings.empty()) {
    c.timings = pass.timings;
    return;
  }
  for (size_t i = 0; i < c.timings.size(); i++) {
    c.timings[i].portable_ns =
        std::min(c.timings[i].portable_ns, pass.timings[i].portable_ns);
    c.timings[i].vector_ns =
        std::min(c.timings[i].vector_ns, pass.timings[i].vector_ns);
  }
}

void choose(Crossover &c) {
  c.chosen = -1;
  for (size_t i = c.sizes.size(); i-- > 0;) {
    if (c.timings[i].vector_ns >= c.timings[i].portable_ns) break;
    c.chosen = c.sizes[i];
  }
}

void print(const Crossover &c) {
  printf("\n%s (%s), compiled value %lld\n", c.name, c.size_meaning,
         (long long)c.compiled);
  printf("%8s %14s %14s %10s\n", "n", (std::string(c.first) + " ns").c_str(),
         (std::string(c.second) + " ns").c_str(), "ratio");
  for (size_t i = 0; i < c.sizes.size(); i++) {
    const Timing &t = c.timings[i];
    printf("%8lld %14.1f %14.1f %10.3f%s\n", (long long)c.sizes[i],
           t.portable_ns, t.vector_ns, t.vector_ns / t.portable_ns,
           c.sizes[i] == c.chosen ? "  <- from here on the second wins" : "");
  }
  if (c.chosen < 0)
    printf("the %s does not win at the largest size measured\n", c.second);
  else if (c.chosen == c.sizes.front())
    printf("chosen: %s = %lld (the %s wins from the smallest size measured)\n",
           c.name, (long long)c.chosen, c.second);
  else
    printf("chosen: %s = %lld\n", c.name, (long long)c.chosen);
}

std::vector<i64> range(i64 from, i64 to, i64 step) {
  std::vector<i64> v;
  for (i64 n = from; n <= to; n += step) v.push_back(n);
  return v;
}

}  // namespace

#endif
