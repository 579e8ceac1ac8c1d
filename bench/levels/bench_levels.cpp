// The schoolbook kernels built at -O2 and at -O3, timed in one process: each
// row runs the -O2 copy and the -O3 copy in alternating batches inside one
// loop and reports the time per call of each level's fastest batch, O2_ns
// and O3_ns, and ratio = O2 / O3; a table of medians over repetitions is
// printed at exit.  A ratio near 1 means the kernel's
// speed does not depend on the optimisation level the library is built
// with.  p = 2^63 - 25 throughout.  Run with --benchmark_repetitions=N.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "internal/cpu.h"
#include "internal/polykernels.h"
#include "levels/level_kernels.h"
#include "rng.h"

namespace {

typedef std::vector<int64_t> Poly;

const uint64_t P63 = UINT64_C(9223372036854775783);  // 2^63 - 25

uint64_t rng_state = 0x243F6A8885A308D3ull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(int64_t d, uint64_t p) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (int64_t)(next_word() % p);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

// One kernel at one level, on operands of size n made by Operands; the
// result words go to out so that the two levels can be compared.
struct Operands {
  Poly a, b, w, out;
  uint64_t u = 0, dot = 0;
};

struct Level {
  void (*mul)(const int64_t *, const int64_t *, int64_t *, int64_t, int64_t,
              uint64_t);
  void (*sqr)(const int64_t *, int64_t *, int64_t, uint64_t);
  void (*div)(int64_t *, const int64_t *, int64_t, int64_t, uint64_t, uint64_t);
  uint64_t (*dot)(const int64_t *, const int64_t *, int64_t, uint64_t);
};

const Level kPortable[2] = {{at_O2::mul_portable, at_O2::sqr_portable,
                             at_O2::div_portable, at_O2::dot_portable},
                            {at_O3::mul_portable, at_O3::sqr_portable,
                             at_O3::div_portable, at_O3::dot_portable}};
const Level kVector[2] = {{at_O2::mul_vector, at_O2::sqr_vector,
                           at_O2::div_vector, at_O2::dot_vector},
                          {at_O3::mul_vector, at_O3::sqr_vector,
                           at_O3::div_vector, at_O3::dot_vector}};

enum Kernel { kMul, kSqr, kDiv, kDot };
const char *const kKernelNames[] = {"product", "square", "division", "dot"};

// Product and square of degree n - 1, division of degree 2n by degree n (its
// sums are n products long, as in bench_poly), dot product of length n.
Operands make_operands(Kernel k, int64_t n) {
  Operands o;
  o.a = random_poly(k == kDiv ? 2 * n : n - 1, P63);
  o.b = random_poly(k == kDiv ? n : n - 1, P63);
  o.w.resize(k == kDiv ? o.a.size() : 2 * (size_t)n - 1);
  o.u = (uint64_t)zp::inv_mod(o.b.back(), (int64_t)P63);
  return o;
}

void run(const Level &f, Kernel k, Operands &o) {
  const int64_t dA = (int64_t)o.a.size() - 1, dB = (int64_t)o.b.size() - 1;
  switch (k) {
    case kMul:
      f.mul(o.a.data(), o.b.data(), o.w.data(), dA, dB, P63);
      break;
    case kSqr:
      f.sqr(o.a.data(), o.w.data(), dA, P63);
      break;
    case kDiv:
      memcpy(o.w.data(), o.a.data(), o.a.size() * sizeof(int64_t));
      f.div(o.w.data(), o.b.data(), dA, dB, P63, o.u);
      break;
    case kDot:
      o.dot = f.dot(o.a.data(), o.b.data() + dB, dB + 1, P63);
      benchmark::DoNotOptimize(o.dot);
      break;
  }
  benchmark::ClobberMemory();
}

struct Sample {
  double o2, o3;
};
std::map<std::string, std::vector<Sample>> samples;
std::vector<std::string> order;

using Clock = std::chrono::steady_clock;

double elapsed_ns(Clock::time_point t0, Clock::time_point t1) {
  return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

void compare_levels(benchmark::State &state, const Level levels[2], Kernel k,
                    const std::string &label) {
  const int64_t n = state.range(0);
  Operands o2 = make_operands(k, n), o3 = o2;
  // Calibrate: batches of at least ~20 us of the -O3 copy.
  long batch = 1;
  for (;;) {
    auto t0 = Clock::now();
    for (long r = 0; r < batch; r++) run(levels[1], k, o3);
    if (elapsed_ns(t0, Clock::now()) > 20000 || batch > (1L << 24)) break;
    batch *= 2;
  }
  // The fastest batch of each level: other work on the machine only ever
  // slows a batch down, so the minimum is the figure that repeats.
  double best2 = 1e300, best3 = 1e300;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (long r = 0; r < batch; r++) run(levels[0], k, o2);
    auto t1 = Clock::now();
    for (long r = 0; r < batch; r++) run(levels[1], k, o3);
    auto t2 = Clock::now();
    best2 = std::min(best2, elapsed_ns(t0, t1));
    best3 = std::min(best3, elapsed_ns(t1, t2));
    state.SetIterationTime(elapsed_ns(t0, t1) * 1e-9);
  }
  if (o2.w != o3.w || o2.dot != o3.dot)
    state.SkipWithError("the two levels give different words");
  const double a = best2 / (double)batch, b = best3 / (double)batch;
  state.counters["O2_ns"] = a;
  state.counters["O3_ns"] = b;
  state.counters["ratio"] = a / b;
  const std::string name = label + "/n:" + std::to_string(n);
  if (!samples.count(name)) order.push_back(name);
  samples[name].push_back(Sample{a, b});
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void print_summary() {
  if (order.empty()) return;
  printf("\n%-28s %5s %14s %14s %8s\n", "kernel", "runs", "-O2 ns (med)",
         "-O3 ns (med)", "O2/O3");
  for (const std::string &name : order) {
    std::vector<double> a, b, r;
    for (const Sample &s : samples[name]) {
      a.push_back(s.o2);
      b.push_back(s.o3);
      r.push_back(s.o2 / s.o3);
    }
    printf("%-28s %5zu %14.1f %14.1f %8.3f\n", name.c_str(), a.size(),
           median(a), median(b), median(r));
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const bool avx2 = zp::have_avx2();
  if (!avx2)
    fprintf(stderr, "bench_levels: no AVX2 here, portable rows only\n");
  for (int v = 0; v < 2; v++) {
    if (v == 1 && !avx2) break;
    for (Kernel k : {kMul, kSqr, kDiv, kDot}) {
      const std::string label =
          std::string(v ? "vector/" : "portable/") + kKernelNames[k];
      const Level *levels = v ? kVector : kPortable;
      benchmark::RegisterBenchmark(label.c_str(),
                                   [=](benchmark::State &state) {
                                     compare_levels(state, levels, k, label);
                                   })
          ->ArgName("n")
          ->Arg(40)
          ->Arg(96)
          ->Arg(512)
          ->Arg(2048)
          ->UseManualTime()
          ->Iterations(100);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
