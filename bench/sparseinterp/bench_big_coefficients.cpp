// Coefficients of any size with --primes auto: the whole run on a terms box
// of t terms (three variables, exponents below 64) whose coefficients have
// up to D decimal digits, for D from word size to 20,000 digits.  Reports
// the processor time of the run, of the coefficient solves of the further
// primes together with the Chinese remainders, and the primes used, with
// one thread and with three.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "blackbox.h"
#include "pipeline.h"

using namespace si;

namespace {

Poly big_poly(int t, int digits, uint64_t seed) {
  Random rng(seed);
  Poly f;
  f.names = {"x1", "x2", "x3"};
  std::set<std::vector<Exponent>> seen;
  while ((int)f.terms.size() < t) {
    Term term;
    for (int j = 0; j < 3; j++) term.e.push_back((Exponent)rng.below(64));
    if (!seen.insert(term.e).second) continue;
    std::string c(1, (char)('1' + rng.below(9)));
    for (int k = 1; k < digits; k++) c += (char)('0' + rng.below(10));
    if (rng.next() & 1) c = "-" + c;
    term.c.parse(c);
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  return f;
}

void BM_auto_primes(benchmark::State &state) {
  const int t = (int)state.range(0), digits = (int)state.range(1);
  const int jobs = (int)state.range(2);
  Poly f = big_poly(t, digits, 77 + (uint64_t)digits);
  std::unique_ptr<BlackBox> box = make_terms_box(f, "terms");
  Options o;
  o.progress_fd = -1;
  o.jobs = jobs;
  Result r;
  for (auto _ : state) {
    r = interpolate(*box, o);
    double coeffs = 0;
    for (const Step &s : r.steps)
      if (s.name == "coefficients" &&
          s.count.find("more primes") != std::string::npos)
        coeffs += s.seconds;
    state.counters["further_primes_ms"] = coeffs * 1e3;
  }
  if (r.poly.terms.size() != f.terms.size())
    state.SkipWithError("wrong number of terms");
  state.counters["primes"] = (double)r.primes.size();
}

}  // namespace

BENCHMARK(BM_auto_primes)
    ->ArgNames({"t", "digits", "jobs"})
    ->Args({100, 18, 1})
    ->Args({100, 2000, 1})
    ->Args({100, 2000, 3})
    ->Args({1000, 2000, 1})
    ->Args({1000, 2000, 3})
    ->Args({20, 20000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
