// The one harness of the comparison benchmarks: inputs fixed per row, ours
// and the baseline timed in alternating batches inside one Google Benchmark
// loop (so drifting machine load meets both alike), and at exit one table of
// medians over the repetitions with the ratio ours / baseline.
//
//   void BM_mul(benchmark::State &state) {
//     zpbench::Random rng("polmul64s/n:8");   // same inputs under any filter
//     ...
//     zpbench::compare(state, "polmul64s/n:8", "FLINT _nmod_poly_mul",
//                      [&] { ours(); }, [&] { flint(); });
//   }
//   int main(int argc, char **argv) {
//     return zpbench::run(argc, argv, "dense polynomials against FLINT");
//   }
//
// Each run (one per repetition) yields ours_ns, base_ns and ratio, the ratio
// taken within the run; the table gives the median of each.  Programs whose
// two sides are not single calls (their own step clocks) add rows with
// Table::add directly.
#ifndef ZP_BENCH_HARNESS_H
#define ZP_BENCH_HARNESS_H

#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "rng.h"

namespace zpbench {

// The tests' splitmix64, seeded from the row's name: a row draws the same
// inputs (and the same modulus) whichever rows run before it.
class Random {
 public:
  explicit Random(const std::string &row) : s_(0xCBF29CE484222325ull) {
    for (unsigned char c : row) s_ = (s_ ^ c) * 0x100000001B3ull;  // FNV-1a
  }
  uint64_t next() { return zptest::splitmix64(s_); }
  // Uniform in [0, n) for n > 0 (the bias is irrelevant here).
  uint64_t below(uint64_t n) { return next() % n; }
  int64_t residue(int64_t p) { return (int64_t)below((uint64_t)p); }
  int64_t nonzero(int64_t p) { return 1 + (int64_t)below((uint64_t)p - 1); }

 private:
  uint64_t s_;
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Nanoseconds per operation of both sides, one row per pair of ours and
// baseline, in first-run order.
class Table {
 public:
  static Table &get() {
    static Table t;
    return t;
  }
  void add(const std::string &row, const std::string &baseline, double ours_ns,
           double base_ns) {
    Row &r = find(row, baseline);
    r.ours.push_back(ours_ns);
    r.base.push_back(base_ns);
    r.ratio.push_back(ours_ns / base_ns);
  }
  // The medians of one row, 0 when it did not run.
  double median_ours(const std::string &row,
                     const std::string &baseline) const {
    auto it = index_.find(key(row, baseline));
    return it == index_.end() ? 0 : median(rows_[it->second].ours);
  }
  double median_base(const std::string &row,
                     const std::string &baseline) const {
    auto it = index_.find(key(row, baseline));
    return it == index_.end() ? 0 : median(rows_[it->second].base);
  }
  void print(const char *title) const {
    if (rows_.empty()) return;
    printf("\n%s: medians over the runs, ns per operation\n", title);
    printf("%-40s %-30s %4s %14s %14s %8s\n", "ours", "baseline", "runs",
           "ours ns", "baseline ns", "ratio");
    for (const Row &r : rows_)
      printf("%-40s %-30s %4zu %14.2f %14.2f %8.3f\n", r.name.c_str(),
             r.baseline.c_str(), r.ours.size(), median(r.ours), median(r.base),
             median(r.ratio));
  }

 private:
  struct Row {
    std::string name, baseline;
    std::vector<double> ours, base, ratio;
  };
  static std::string key(const std::string &row, const std::string &baseline) {
    return row + '\n' + baseline;
  }
  Row &find(const std::string &row, const std::string &baseline) {
    auto it = index_.find(key(row, baseline));
    if (it != index_.end()) return rows_[it->second];
    index_[key(row, baseline)] = rows_.size();
    rows_.push_back(Row{row, baseline, {}, {}, {}});
    return rows_.back();
  }
  std::vector<Row> rows_;
  std::map<std::string, size_t> index_;
};

using Clock = std::chrono::steady_clock;
inline double ns_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::nano>(b - a).count();
}

// Times ours() and base(), each one call doing `ops` operations, in
// alternating batches of calls long enough (~20 us of ours) for the clock,
// and sets the run's counters ours_ns, base_ns and ratio per operation.
// The time reported to the library is ours; register with UseManualTime().
template <class F, class G>
void compare(benchmark::State &state, const std::string &row,
             const std::string &baseline, F ours, G base, long ops = 1) {
  long batch = 1;
  for (;;) {
    auto t0 = Clock::now();
    for (long r = 0; r < batch; r++) ours();
    if (ns_between(t0, Clock::now()) > 20000 || batch > (1L << 24)) break;
    batch *= 2;
  }
  double tot_ours = 0, tot_base = 0;
  long calls = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (long r = 0; r < batch; r++) ours();
    auto t1 = Clock::now();
    for (long r = 0; r < batch; r++) base();
    auto t2 = Clock::now();
    tot_ours += ns_between(t0, t1);
    tot_base += ns_between(t1, t2);
    calls += batch;
    state.SetIterationTime(ns_between(t0, t1) * 1e-9);
  }
  double o = tot_ours / ((double)calls * ops);
  double b = tot_base / ((double)calls * ops);
  state.counters["ours_ns"] = o;
  state.counters["base_ns"] = b;
  state.counters["ratio"] = o / b;
  state.SetLabel(row + "|" + baseline);
}

// The console report as usual; the figures of compare()'s runs go to the
// table.  Only reported runs count (not the library's trial runs that choose
// the iteration count): every repetition, or the median aggregate alone
// under --benchmark_report_aggregates_only.
class Reporter : public benchmark::ConsoleReporter {
 public:
  Reporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      size_t bar = r.report_label.find('|');
      if (r.error_occurred || bar == std::string::npos) continue;
      auto o = r.counters.find("ours_ns"), b = r.counters.find("base_ns");
      if (o == r.counters.end() || b == r.counters.end()) continue;
      bool repetition = r.run_type == Run::RT_Iteration;
      bool median_only = r.run_type == Run::RT_Aggregate &&
                         r.aggregate_name == "median" &&
                         !seen_.count(r.report_label);
      if (repetition) seen_[r.report_label] = true;
      if (!repetition && !median_only) continue;
      Table::get().add(r.report_label.substr(0, bar),
                       r.report_label.substr(bar + 1), o->second.value,
                       b->second.value);
    }
  }

 private:
  std::map<std::string, bool> seen_;
};

// Runs the registered benchmarks and prints the table under `title`.
inline int run(int argc, char **argv, const char *title) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Table::get().print(title);
  return 0;
}

}  // namespace zpbench

#endif
