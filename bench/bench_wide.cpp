// Wide division and reduction against their baselines, on the same random
// operands in the same run: mulrec128 against mulmod128 on one modulus,
// rec256 against div256, both against GMP's mpn_tdiv_qr on the same 4-by-2
// word division, and div128 against a plain unsigned __int128 %.
//
// Each benchmark times ours and the baseline in alternating batches inside
// one loop (so both see the same machine load) and reports ours_ns, base_ns
// and ratio = ours / base per operation; a table of medians over the
// repetitions is printed at exit.  Run with --benchmark_repetitions=N.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "zpoly64.h"

#ifdef ZP_HAVE_GMP
#include <gmp.h>
#endif

namespace {

uint64_t rng_state = 0x5EEDB16B16B16B1ull;
uint64_t next_word() {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

const int K = 1024;  // operands per batch, cycled through

typedef unsigned __int128 u128;
u128 load128(const UINT64 *a) { return ((u128)a[1] << 64) | a[0]; }

// A random two-word modulus with a non-zero high word.
struct Modulus {
  UINT64 d[2];
};
Modulus random_modulus() {
  Modulus m;
  m.d[0] = next_word();
  m.d[1] = next_word() >> (next_word() % 64);
  if (m.d[1] == 0) m.d[1] = 1;
  return m;
}

// A random 128-bit value below m: a random value halved until it is below
// (the bias toward smaller values is irrelevant here).
void below(const Modulus &m, UINT64 *x) {
  u128 d = load128(m.d);
  u128 v = ((u128)next_word() << 64) | next_word();
  while (v >= d) v >>= 1;
  x[0] = (UINT64)v;
  x[1] = (UINT64)(v >> 64);
}

// Per-repetition figures of each comparison, by label, in first-run order.
struct Sample {
  double ours, base, ratio;
};
std::map<std::string, std::vector<Sample>> samples, medians;
std::vector<std::string> order;

using Clock = std::chrono::steady_clock;
double ns_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// Runs ours() and base() (each one batch of K operations) alternately and
// fills the counters; the time reported to the library is ours.
template <class F, class G>
void compare(const char *label, benchmark::State &state, F ours, G base) {
  double tot_ours = 0, tot_base = 0;
  long ops = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours();
    double a = ns_since(t0);
    auto t1 = Clock::now();
    base();
    double b = ns_since(t1);
    tot_ours += a;
    tot_base += b;
    ops += K;
    state.SetIterationTime(a * 1e-9);
  }
  double o = tot_ours / (double)ops, b = tot_base / (double)ops;
  state.counters["ours_ns"] = o;
  state.counters["base_ns"] = b;
  state.counters["ratio"] = o / b;
  state.SetLabel(label);
}

// Takes the figures from the runs the library reports (the calibration runs
// are not reported): every repetition, or only the median aggregate under
// --benchmark_report_aggregates_only.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred || r.report_label.empty()) continue;
      auto o = r.counters.find("ours_ns"), b = r.counters.find("base_ns"),
           q = r.counters.find("ratio");
      if (o == r.counters.end() || b == r.counters.end() ||
          q == r.counters.end())
        continue;
      Sample x{o->second.value, b->second.value, q->second.value};
      if (std::find(order.begin(), order.end(), r.report_label) == order.end())
        order.push_back(r.report_label);
      if (r.run_type == Run::RT_Iteration)
        samples[r.report_label].push_back(x);
      else if (r.aggregate_name == "median")
        medians[r.report_label].push_back(x);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

uint64_t sink;

// ---- mulrec128 against mulmod128 on one modulus ----------------------------

// Factor pairs below one random modulus, and the four products over them.
struct Products {
  Modulus m;
  std::vector<UINT64> a, b;
  RECIP R;
  Products() : m(random_modulus()), a(2 * K), b(2 * K) {
    for (int i = 0; i < K; ++i) {
      below(m, &a[2 * i]);
      below(m, &b[2 * i]);
    }
    R = recip2(m.d);
  }
  void mulrec128_batch() const {
    UINT64 r[2], acc = 0;
    for (int i = 0; i < K; ++i) {
      mulrec128(r, &a[2 * i], &b[2 * i], R);
      acc ^= r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulmod128_batch() const {
    UINT64 r[2], acc = 0;
    for (int i = 0; i < K; ++i) {
      mulmod128(r, &a[2 * i], &b[2 * i], m.d);
      acc ^= r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulrec128i_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i)
      acc ^= mulrec128i(a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1], R).lo;
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulmod128i_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i)
      acc ^= mulmod128i(a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1], m.d[0],
                        m.d[1])
                 .lo;
    benchmark::DoNotOptimize(sink ^= acc);
  }
};

void BM_mulrec128_vs_mulmod128(benchmark::State &state) {
  Products w;
  compare(
      "mulrec128 / mulmod128", state, [&] { w.mulrec128_batch(); },
      [&] { w.mulmod128_batch(); });
}
BENCHMARK(BM_mulrec128_vs_mulmod128)->UseManualTime();

void BM_mulrec128i_vs_mulmod128i(benchmark::State &state) {
  Products w;
  compare(
      "mulrec128i / mulmod128i", state, [&] { w.mulrec128i_batch(); },
      [&] { w.mulmod128i_batch(); });
}
BENCHMARK(BM_mulrec128i_vs_mulmod128i)->UseManualTime();

// ---- 4-by-2 word division ----------------------------------------------

// Dividends with upper half below the modulus, so every quotient fits.
struct Division {
  Modulus m;
  RECIP R;
  std::vector<UINT64> a;
  Division() : m(random_modulus()), R(recip2(m.d)), a(4 * K) {
    for (int i = 0; i < K; ++i) {
      a[4 * i] = next_word();
      a[4 * i + 1] = next_word();
      below(m, &a[4 * i + 2]);
    }
  }
  void div256_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      UINT64 t[4] = {a[4 * i], a[4 * i + 1], a[4 * i + 2], a[4 * i + 3]};
      div256(t, m.d);
      acc ^= t[0] ^ t[2];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void rec256_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      UINT64 t[4] = {a[4 * i], a[4 * i + 1], a[4 * i + 2], a[4 * i + 3]};
      rec256(t, R);
      acc ^= t[0] ^ t[2];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
#ifdef ZP_HAVE_GMP
  void gmp_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      mp_limb_t q[3], r[2];
      mpn_tdiv_qr(q, r, 0, (const mp_limb_t *)&a[4 * i], 4,
                  (const mp_limb_t *)m.d, 2);
      acc ^= q[0] ^ r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
#endif
};

void BM_rec256_vs_div256(benchmark::State &state) {
  Division t;
  compare(
      "rec256 / div256", state, [&] { t.rec256_batch(); },
      [&] { t.div256_batch(); });
}
BENCHMARK(BM_rec256_vs_div256)->UseManualTime();

#ifdef ZP_HAVE_GMP
void BM_div256_vs_mpn_tdiv_qr(benchmark::State &state) {
  Division t;
  compare(
      "div256 / mpn_tdiv_qr", state, [&] { t.div256_batch(); },
      [&] { t.gmp_batch(); });
}
BENCHMARK(BM_div256_vs_mpn_tdiv_qr)->UseManualTime();

void BM_rec256_vs_mpn_tdiv_qr(benchmark::State &state) {
  Division t;
  compare(
      "rec256 / mpn_tdiv_qr", state, [&] { t.rec256_batch(); },
      [&] { t.gmp_batch(); });
}
BENCHMARK(BM_rec256_vs_mpn_tdiv_qr)->UseManualTime();
#endif

// ---- 128-by-64: div128 against the compiler's unsigned __int128 % ----------

void BM_div128_vs_u128_mod(benchmark::State &state) {
  std::vector<UINT64> a(2 * K), d(K);
  for (int i = 0; i < K; ++i) {
    d[i] = next_word() | 1;
    a[2 * i] = next_word();
    a[2 * i + 1] = next_word() % d[i];
  }
  compare(
      "div128 / u128 %", state,
      [&] {
        UINT64 acc = 0;
        for (int i = 0; i < K; ++i) {
          UINT64 t[2] = {a[2 * i], a[2 * i + 1]};
          div128(t, d[i]);
          acc ^= t[1];
        }
        benchmark::DoNotOptimize(sink ^= acc);
      },
      [&] {
        UINT64 acc = 0;
        for (int i = 0; i < K; ++i) {
          u128 x = load128(&a[2 * i]);
          benchmark::DoNotOptimize(x);  // keep the division a real call
          acc ^= (UINT64)(x % d[i]);
        }
        benchmark::DoNotOptimize(sink ^= acc);
      });
}
BENCHMARK(BM_div128_vs_u128_mod)->UseManualTime();

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void print_summary() {
  printf("\n%-26s %12s %12s %8s %5s\n", "ours / baseline", "ours ns/op",
         "base ns/op", "ratio", "reps");
  for (const std::string &name : order) {
    const std::vector<Sample> &s = samples[name];
    if (s.empty()) {  // only the aggregate was reported
      const Sample &m = medians[name].front();
      printf("%-26s %12.2f %12.2f %8.3f %5s\n", name.c_str(), m.ours, m.base,
             m.ratio, "med");
      continue;
    }
    std::vector<double> o, b, r;
    for (const Sample &x : s) {
      o.push_back(x.ours);
      b.push_back(x.base);
      r.push_back(x.ratio);
    }
    printf("%-26s %12.2f %12.2f %8.3f %5zu\n", name.c_str(), median(o),
           median(b), median(r), s.size());
  }
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary();
  return 0;
}
