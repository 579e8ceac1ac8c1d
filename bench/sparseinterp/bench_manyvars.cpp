// sparseinterp past a single Kronecker map (the support by groups of
// variables): the whole interpolation of det:generic:8 (64 variables,
// 40,320 terms, two groups) and of 1,000 terms of total degree <= 6 in 200
// variables from a fixed seed, at the default prime, verified at 2 points.
// Each row reports the probes of the run (the first sequence and the scaled
// ones), the terms, and the processor time of every step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "blackbox.h"
#include "pipeline.h"
#include "rng.h"

using namespace si;

namespace {

Poly two_hundred_variables() {
  zptest::Rng rng(200);
  const int n = 200, t = 1000, deg = 6;
  Poly f;
  for (int j = 0; j < n; j++) f.names.push_back("x" + std::to_string(j + 1));
  std::set<std::vector<Exponent>> seen;
  while ((int)f.terms.size() < t) {
    Term term;
    term.e.assign((size_t)n, 0);
    const int d = (int)rng.below(deg + 1);
    for (int k = 0; k < d; k++) term.e[rng.below(n)]++;
    if (!seen.insert(term.e).second) continue;
    const int64_t c = (int64_t)(rng.next() >> 24) + 1;
    term.c.set_si64(rng.next() & 1 ? -c : c);
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  return f;
}

void run(benchmark::State &state, const BlackBox &box) {
  Options o;
  o.progress_fd = -1;
  Result r;
  for (auto _ : state) r = interpolate(box, o);
  // "131080 (15 tries)", "80656 (2 groups)": the count leads.
  double probes = 0;
  std::map<std::string, double> step_ms;
  for (const Step &s : r.steps) {
    if (s.name == "probes" || s.name == "group probes")
      probes += std::strtod(s.count.c_str(), nullptr);
    step_ms[s.name] += s.seconds * 1e3;
  }
  state.counters["probes"] = probes;
  state.counters["terms"] = (double)r.poly.terms.size();
  for (const auto &s : step_ms) {
    std::string name = s.first + "_ms";
    for (char &c : name) c = c == ' ' ? '_' : c;
    state.counters[name] = s.second;
  }
}

void BM_generic_det_8(benchmark::State &state) {
  static const std::unique_ptr<BlackBox> box = make_blackbox("det:generic:8");
  run(state, *box);
}
BENCHMARK(BM_generic_det_8)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_terms_200_variables(benchmark::State &state) {
  static const std::unique_ptr<BlackBox> box =
      make_terms_box(two_hundred_variables(), "terms");
  run(state, *box);
}
BENCHMARK(BM_terms_200_variables)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
