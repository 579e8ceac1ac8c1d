// The road's four steps against FLINT at p = 2^63 - 25, on the same inputs
// in the same run: root finding, Berlekamp-Massey, the product of linear
// factors, and the Vandermonde solver (against one polmul64s of degree n,
// and per n^2).  A summary table with the ratios ours / baseline is printed
// at the end (processor time per call, from the medians when
// --benchmark_repetitions is given).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zpoly64.h"
#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif

namespace {

using V64 = std::vector<int64_t>;
const int64_t P = INT64_C(9223372036854775783);  // 2^63 - 25

uint64_t rng_state = 0x0ad0ad;
uint64_t next_word() {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
int64_t nonzero() { return 1 + (int64_t)(next_word() % (uint64_t)(P - 1)); }
V64 nodes(int n) {  // distinct with overwhelming probability at this p
  V64 v(n);
  for (auto &x : v) x = nonzero();
  return v;
}
V64 from_roots(const V64 &v) {
  int n = (int)v.size();
  V64 f(n + 1), w(n + 2);
  polLambda64s(v.data(), n, f.data(), w.data(), P);
  return f;
}
// 2t power sums of t nodes with random weights.
V64 power_sums(int t) {
  V64 v = nodes(t), w(t), S(2 * t);
  for (auto &x : w) x = nonzero();
  for (int k = 0; k < 2 * t; k++) {
    int64_t s = 0;
    for (int j = 0; j < t; j++) {
      s = add64s(s, w[j], P);
      w[j] = mul64s(w[j], v[j], P);
    }
    S[k] = s;
  }
  return S;
}

// Standard output sent to /dev/null while the root finder prints its lines.
class Silence {
 public:
  Silence() {
    fflush(stdout);
    saved_ = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Silence() {
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

void roots_ours(benchmark::State &state) {
  int d = (int)state.range(0);
  V64 f = from_roots(nodes(d)), A(d + 1), V(d), W(3 * d - 1);
  int count = 0;
  {
    Silence quiet;
    for (auto _ : state) {
      std::memcpy(A.data(), f.data(), (d + 1) * sizeof(int64_t));
      count = polroots64s(A.data(), d, V.data(), W.data(), P);
      benchmark::DoNotOptimize(V.data());
    }
  }
  if (count != d) state.SkipWithError("wrong number of roots");
}

void bm_ours(benchmark::State &state) {
  int t = (int)state.range(0);
  V64 S = power_sums(t), L(t + 1), W(6 * t + 3);
  int e = 0;
  for (auto _ : state) {
    e = BerlekampMassey64s(S.data(), 2 * t, L.data(), W.data(), P);
    benchmark::DoNotOptimize(L.data());
  }
  if (e != t) state.SkipWithError("wrong degree");
}

void lambda_ours(benchmark::State &state) {
  int n = (int)state.range(0);
  V64 v = nodes(n), Pn(n + 1), W(n + 2);
  for (auto _ : state) {
    polLambda64s(v.data(), n, Pn.data(), W.data(), P);
    benchmark::DoNotOptimize(Pn.data());
  }
}

void vsolve_ours(benchmark::State &state) {
  int n = (int)state.range(0);
  V64 v = nodes(n), S = power_sums(n), X(n), M(n + 1), Q(n + 1);
  for (auto _ : state) {
    VandermondeSolve64s(v.data(), S.data(), n, X.data(), M.data(), Q.data(), 0,
                        P);
    benchmark::DoNotOptimize(X.data());
  }
  state.counters["s_per_n2"] = benchmark::Counter(
      (double)n * n, benchmark::Counter::kIsIterationInvariantRate |
                         benchmark::Counter::kInvert);
}

void polmul_ours(benchmark::State &state) {
  int n = (int)state.range(0);
  V64 a(n + 1), b(n + 1), c(2 * n + 1);
  for (auto &x : a) x = nonzero();
  for (auto &x : b) x = nonzero();
  for (auto _ : state) {
    polmul64s(a.data(), b.data(), c.data(), n, n, P);
    benchmark::DoNotOptimize(c.data());
  }
}

#ifdef ZP_HAVE_FLINT
void roots_flint(benchmark::State &state) {
  int d = (int)state.range(0);
  V64 f = from_roots(nodes(d));
  nmod_poly_t F;
  nmod_poly_init(F, (mp_limb_t)P);
  for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(F, i, (mp_limb_t)f[i]);
  nmod_poly_factor_t r;
  nmod_poly_factor_init(r);
  for (auto _ : state) {
    nmod_poly_roots(r, F, 0);
    benchmark::DoNotOptimize(r->p);
  }
  if (r->num != d) state.SkipWithError("wrong number of roots");
  nmod_poly_factor_clear(r);
  nmod_poly_clear(F);
}

void bm_flint(benchmark::State &state) {
  int t = (int)state.range(0);
  V64 S = power_sums(t);
  std::vector<mp_limb_t> pts(S.begin(), S.end());
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, (mp_limb_t)P);
  for (auto _ : state) {
    nmod_berlekamp_massey_start_over(B);
    nmod_berlekamp_massey_add_points(B, pts.data(), 2 * t);
    nmod_berlekamp_massey_reduce(B);
    benchmark::DoNotOptimize(nmod_berlekamp_massey_V_poly(B)->coeffs);
  }
  if (nmod_poly_degree(nmod_berlekamp_massey_V_poly(B)) != t)
    state.SkipWithError("wrong degree");
  nmod_berlekamp_massey_clear(B);
}

void lambda_flint(benchmark::State &state) {
  int n = (int)state.range(0);
  V64 v = nodes(n);
  std::vector<mp_limb_t> xs(v.begin(), v.end());
  nmod_poly_t F;
  nmod_poly_init(F, (mp_limb_t)P);
  for (auto _ : state) {
    nmod_poly_product_roots_nmod_vec(F, xs.data(), n);
    benchmark::DoNotOptimize(F->coeffs);
  }
  nmod_poly_clear(F);
}
#endif

// Console output as usual, plus the per-iteration real time of each run
// (the median when repetitions are asked for) kept for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  explicit Summary(OutputOptions o) : ConsoleReporter(o) {}
  std::map<std::string, double> ns;  // "family/n" -> CPU ns per iteration
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      const std::string name = r.run_name.str();
      const bool aggregate = r.run_type == Run::RT_Aggregate;
      if (aggregate ? r.aggregate_name != "median" : medians_.count(name))
        continue;
      // Processor time: other work on a shared machine inflates the wall
      // clock of whichever side it happens to meet.
      ns[name] = r.cpu_accumulated_time / (double)r.iterations * 1e9;
      if (aggregate) medians_.insert(name);
    }
  }

 private:
  std::set<std::string> medians_;
};

double get(const Summary &s, const std::string &name) {
  auto it = s.ns.find(name);
  return it == s.ns.end() ? 0 : it->second;
}

void print_summary(const Summary &s) {
  const int roots_d[] = {16, 64, 256, 1024};
  const int sizes[] = {16, 32, 64, 128, 256, 512, 1024};
  printf("\n%-10s %6s %14s %14s %9s\n", "step", "n", "ours (us)", "FLINT (us)",
         "ours/FLINT");
  auto row = [&](const char *step, const char *fam, int n) {
    double a = get(s, std::string(fam) + "_ours/" + std::to_string(n));
    double b = get(s, std::string(fam) + "_flint/" + std::to_string(n));
    if (a == 0) return;
    if (b > 0)
      printf("%-10s %6d %14.2f %14.2f %9.2f\n", step, n, a / 1e3, b / 1e3,
             a / b);
    else
      printf("%-10s %6d %14.2f %14s %9s\n", step, n, a / 1e3, "-", "-");
  };
  for (int d : roots_d) row("roots", "roots", d);
  for (int t : sizes) row("BM", "bm", t);
  for (int n : sizes) row("Lambda", "lambda", n);
  printf("\n%-10s %6s %14s %14s %14s %9s\n", "step", "n", "VSolve (us)",
         "ns per n^2", "polmul (us)", "VS/polmul");
  for (int n : sizes) {
    double a = get(s, "vsolve_ours/" + std::to_string(n));
    double b = get(s, "polmul_ours/" + std::to_string(n));
    if (a == 0) continue;
    printf("%-10s %6d %14.2f %14.3f %14.2f %9.2f\n", "VSolve", n, a / 1e3,
           a / ((double)n * n), b / 1e3, b > 0 ? a / b : 0.0);
  }
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<int64_t> roots_d = {16, 64, 256, 1024};
  const std::vector<int64_t> sizes = {16, 32, 64, 128, 256, 512, 1024};
  // Ours and the baseline alternate size by size, so that drifting machine
  // load hits both alike.
  auto reg = [](const char *name, void (*fn)(benchmark::State &), int64_t n) {
    benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(
        benchmark::kMicrosecond);
  };
  for (int64_t d : roots_d) {
    reg("roots_ours", roots_ours, d);
#ifdef ZP_HAVE_FLINT
    reg("roots_flint", roots_flint, d);
#endif
  }
  for (int64_t t : sizes) {
    reg("bm_ours", bm_ours, t);
#ifdef ZP_HAVE_FLINT
    reg("bm_flint", bm_flint, t);
#endif
  }
  for (int64_t n : sizes) {
    reg("lambda_ours", lambda_ours, n);
#ifdef ZP_HAVE_FLINT
    reg("lambda_flint", lambda_flint, n);
#endif
  }
  for (int64_t n : sizes) {
    reg("vsolve_ours", vsolve_ours, n);
    reg("polmul_ours", polmul_ours, n);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary summary(isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                            : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&summary);
  print_summary(summary);
  benchmark::Shutdown();
  return 0;
}
