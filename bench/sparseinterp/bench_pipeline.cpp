// The whole job of sparseinterp on random sparse polynomials (n = 6
// variables, exponents below 2^10, t = 250 ... 32000 terms) at the default
// prime, step by step, against the same pipeline built from FLINT (2.9, or
// 3.x as bench_sparseinterp_flint3) on the same probes:
// nmod_berlekamp_massey on the same schedule of tries, nmod_poly_roots, FLINT's
// Pohlig-Hellman logarithms, and the transposed Vandermonde system solved with
// FLINT products:
//   X_j = H(v_j) / (M'(v_j) v_j^s),  M = prod (x - v_j) by a product tree,
//   H = (M * sum_k S[k] x^(t-1-k)) div x^t,
// evaluated at the nodes by fast multipoint evaluation.
// Each iteration runs ours, FLINT's and ours with the library's split
// (polsplit64s_scr) in place of the program's descent, one after the other, so
// that drifting load meets all three alike; every step is timed in processor
// time.  At exit the harness's table gives the medians and the ratio to FLINT
// per size (harness.h), and two more tables the share and the median of each
// step.
#include <benchmark/benchmark.h>
#include <flint/nmod.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "blackbox.h"
#include "harness.h"
#include "pipeline.h"

using namespace si;

namespace {

const int kVars = 6;
const uint32_t kDegree = 1024;
enum { kProbes, kBM, kRoots, kLogs, kCoeffs, kSteps };
const char *kStepNames[kSteps] = {"probes", "BM", "roots", "logs", "coeffs"};

double now() { return cpu_seconds(); }

struct Job {
  std::unique_ptr<BlackBox> box;
  std::unique_ptr<PrimeContext> ctx;
  std::unique_ptr<Kronecker> kr;
  std::vector<int64_t> alpha;
  int shift;
};

Job &job(int t) {
  static std::map<int, Job> jobs;
  auto it = jobs.find(t);
  if (it != jobs.end()) return it->second;
  Job &j = jobs[t];
  Random rng(1000 + (uint64_t)t);
  Poly f;
  for (int v = 0; v < kVars; v++) f.names.push_back("x" + std::to_string(v));
  std::set<std::vector<si::Exponent>> seen;
  while ((int)f.terms.size() < t) {
    Term term;
    for (int v = 0; v < kVars; v++)
      term.e.push_back((si::Exponent)rng.below(kDegree));
    if (!seen.insert(term.e).second) continue;
    term.c.set_si64(rng.below(INT64_C(1) << 40) - (INT64_C(1) << 39) + 1);
    if (term.c.is_zero()) term.c.set_si64(1);
    f.terms.push_back(std::move(term));
  }
  f.normalize();
  j.box = make_terms_box(f, "terms");
  j.ctx.reset(new PrimeContext(kDefaultPrime));
  j.kr.reset(new Kronecker(std::vector<int64_t>(kVars, kDegree)));
  for (int v = 0; v < kVars; v++)
    j.alpha.push_back(j.ctx->P.pow(j.ctx->omega, (uint64_t)j.kr->E[v]));
  j.shift = 12345 + t;
  return j;
}

struct Steps {
  double s[kSteps] = {0, 0, 0, 0, 0};
  double total() const { return s[0] + s[1] + s[2] + s[3] + s[4]; }
};
// (t, 0 ours / 1 FLINT) -> one entry per timed run.
std::map<std::pair<int, int>, std::vector<Steps>> g_runs;
// Recovered (Kronecker exponent, coefficient) pairs, to check that both
// pipelines agree.
std::map<std::pair<int, int>, std::vector<std::pair<int64_t, int64_t>>> g_out;

// The roots by the library's split, for comparison with the program's
// descent (roots.cpp), which reads many bits of each root's character from
// one power where the split pays a full power per level.
std::vector<int64_t> split_only(const std::vector<int64_t> &L, int d,
                                int64_t p) {
  std::vector<int64_t> A(L.begin(), L.begin() + d + 1), V((size_t)d, 0);
  std::vector<int64_t> W((size_t)polsplit64s_itch(d));
  seed = 1;
  mult = UINT64_C(6364136223846793003);
  polsplit64s_scr(A.data(), d, V.data(), W.data(), p);
  return V;
}

std::vector<std::pair<int64_t, int64_t>> ours(Job &j, Steps *st, bool split) {
  const Mod &P = j.ctx->P;
  std::unique_ptr<ProbeStream> stream =
      j.box->probes(j.alpha.data(), j.shift, P);
  ProbeBuffer buf{stream.get(), {}, 0};
  double t0 = now();
  Recurrence rec = find_recurrence(buf, P);
  double t1 = now();
  st->s[kProbes] = buf.seconds;
  st->s[kBM] = t1 - t0 - buf.seconds;
  std::vector<int64_t> roots = split ? split_only(rec.L, rec.degree, P.m())
                                     : find_roots(rec.L, rec.degree, P, -1);
  double t2 = now();
  std::vector<int64_t> K(roots.size());
  for (size_t k = 0; k < roots.size(); k++) K[k] = j.ctx->dlog.log(roots[k]);
  double t3 = now();
  std::vector<int64_t> X = solve_weights(roots, buf.S.data(), j.shift, P);
  double t4 = now();
  st->s[kRoots] = t2 - t1;
  st->s[kLogs] = t3 - t2;
  st->s[kCoeffs] = t4 - t3;
  std::vector<std::pair<int64_t, int64_t>> out;
  for (size_t k = 0; k < K.size(); k++) out.push_back({K[k], X[k]});
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<int64_t, int64_t>> flint(Job &j, Steps *st) {
  const mp_limb_t p = (mp_limb_t)j.ctx->P.m();
  nmod_t mod;
  nmod_init(&mod, p);
  static std::map<mp_limb_t, nmod_discrete_log_pohlig_hellman_struct *> logs;
  if (!logs.count(p)) {  // tables made once per prime, like ours
    auto *L = new nmod_discrete_log_pohlig_hellman_struct;
    nmod_discrete_log_pohlig_hellman_init(L);
    nmod_discrete_log_pohlig_hellman_precompute_prime(L, p);
    logs[p] = L;
  }
  nmod_discrete_log_pohlig_hellman_struct *L = logs[p];

  // Probes and recurrence on the same schedule as ours (kFirstProbes, then
  // next_probe_count) until the degree is below half, then kConfirm more
  // with the same degree.
  std::unique_ptr<ProbeStream> stream =
      j.box->probes(j.alpha.data(), j.shift, j.ctx->P);
  ProbeBuffer buf{stream.get(), {}, 0};
  nmod_berlekamp_massey_t B;
  nmod_berlekamp_massey_init(B, p);
  double t0 = now();
  size_t fed = 0;
  auto feed = [&](size_t n) {
    buf.extend(n);
    nmod_berlekamp_massey_add_points(B, (const mp_limb_t *)buf.S.data() + fed,
                                     (slong)(n - fed));
    fed = n;
    nmod_berlekamp_massey_reduce(B);
    return nmod_poly_degree(nmod_berlekamp_massey_V_poly(B));
  };
  const size_t cap = probe_cap(kMaxTerms);
  for (size_t N = kFirstProbes;; N = next_probe_count(N, cap)) {
    slong d = feed(N);
    if (2 * (size_t)d >= N) continue;
    if (feed(N + kConfirm) == d) break;
  }
  double t1 = now();
  st->s[kProbes] = buf.seconds;
  st->s[kBM] = t1 - t0 - buf.seconds;

  nmod_poly_t M;
  nmod_poly_init(M, p);
  nmod_poly_set(M, nmod_berlekamp_massey_V_poly(B));
  nmod_poly_factor_t fac;
  nmod_poly_factor_init(fac);
  nmod_poly_roots(fac, M, 0);
  const slong tau = fac->num;
  std::vector<mp_limb_t> v((size_t)tau);
  for (slong k = 0; k < tau; k++) {  // monic linear factors x - v
    v[(size_t)k] = nmod_neg(nmod_poly_get_coeff_ui(fac->p + k, 0), mod);
  }
  double t2 = now();

  // FLINT's base may differ from ours: K = log(v) / log(omega) mod p - 1.
  const int64_t n1 = (int64_t)p - 1;
  Mod N1(n1);
  int64_t lw =
      (int64_t)nmod_discrete_log_pohlig_hellman_run(L, (mp_limb_t)j.ctx->omega);
  int64_t lw_inv = modinv64s(lw, n1);
  std::vector<int64_t> K((size_t)tau);
  for (slong k = 0; k < tau; k++)
    K[(size_t)k] = N1.mul(
        (int64_t)nmod_discrete_log_pohlig_hellman_run(L, v[(size_t)k]), lw_inv);
  double t3 = now();

  // Transposed Vandermonde solve from FLINT products.
  nmod_poly_t T, H, D;
  nmod_poly_init(T, p);
  nmod_poly_init(H, p);
  nmod_poly_init(D, p);
  nmod_poly_product_roots_nmod_vec(M, v.data(), tau);
  for (slong k = 0; k < tau; k++)
    nmod_poly_set_coeff_ui(T, tau - 1 - k, (mp_limb_t)buf.S[(size_t)k]);
  nmod_poly_mul(H, M, T);
  nmod_poly_shift_right(H, H, tau);
  nmod_poly_derivative(D, M);
  std::vector<mp_limb_t> hv((size_t)tau), dv((size_t)tau);
  nmod_poly_evaluate_nmod_vec_fast(hv.data(), H, v.data(), tau);
  nmod_poly_evaluate_nmod_vec_fast(dv.data(), D, v.data(), tau);
  std::vector<int64_t> X((size_t)tau);
  for (slong k = 0; k < tau; k++) {
    mp_limb_t den = nmod_mul(
        dv[(size_t)k], nmod_pow_ui(v[(size_t)k], (ulong)j.shift, mod), mod);
    X[(size_t)k] = (int64_t)nmod_mul(hv[(size_t)k], nmod_inv(den, mod), mod);
  }
  double t4 = now();
  st->s[kRoots] = t2 - t1;
  st->s[kLogs] = t3 - t2;
  st->s[kCoeffs] = t4 - t3;

  nmod_poly_clear(T);
  nmod_poly_clear(H);
  nmod_poly_clear(D);
  nmod_poly_clear(M);
  nmod_poly_factor_clear(fac);
  nmod_berlekamp_massey_clear(B);
  std::vector<std::pair<int64_t, int64_t>> out;
  for (slong k = 0; k < tau; k++) out.push_back({K[(size_t)k], X[(size_t)k]});
  std::sort(out.begin(), out.end());
  return out;
}

const char kFlintPipeline[] = "the same pipeline from FLINT";
std::string row_name(const char *impl, int t) {
  return std::string("pipeline/") + impl + "/t=" + std::to_string(t);
}

// One iteration: ours (0), FLINT's (1), ours with the split alone (2).
void run(benchmark::State &state, int t) {
  Job &j = job(t);
  for (auto _ : state) {
    Steps st[3];
    for (int which = 0; which < 3; which++) {
      auto out =
          which == 1 ? flint(j, &st[which]) : ours(j, &st[which], which == 2);
      g_runs[{t, which}].push_back(st[which]);
      g_out[{t, which}] = std::move(out);
    }
    state.SetIterationTime(st[0].total());
    zpbench::Table::get().add(row_name("ours", t), kFlintPipeline,
                              st[0].total() * 1e9, st[1].total() * 1e9);
    zpbench::Table::get().add(row_name("ours_split_only", t), kFlintPipeline,
                              st[2].total() * 1e9, st[1].total() * 1e9);
  }
  const Steps &last = g_runs[{t, 0}].back();
  for (int k = 0; k < kSteps; k++)
    state.counters[kStepNames[k]] = last.s[k] / last.total();
  state.counters["terms"] = (double)t;
}

using zpbench::median;

}  // namespace

int main(int argc, char **argv) {
  const int sizes[] = {250, 500, 1000, 2000, 4000, 8000, 16000, 32000};
  // About a second of each size up to 2000 terms, one iteration above.
  const int iterations[] = {16, 6, 2, 1, 1, 1, 1, 1};
  for (int i = 0; i < 8; i++)
    benchmark::RegisterBenchmark(
        ("pipeline/t=" + std::to_string(sizes[i])).c_str(), run, sizes[i])
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations[i]);
  int status = zpbench::run(argc, argv, "sparseinterp pipeline against FLINT");

  std::printf(
      "\nsparseinterp pipeline, n = %d, exponents < %u, p = %lld; "
      "medians over all timed runs, ms\n",
      kVars, kDegree, (long long)kDefaultPrime);
  std::printf("%6s %5s %9s %9s |", "t", "runs", "ours", "FLINT");
  for (int k = 0; k < kSteps; k++) std::printf(" %6s", kStepNames[k]);
  std::printf(" | FLINT:");
  for (int k = 0; k < kSteps; k++) std::printf(" %6s", kStepNames[k]);
  std::printf("\n");
  for (int t : sizes) {
    auto &a = g_runs[{t, 0}], &b = g_runs[{t, 1}];
    if (a.empty() || b.empty()) continue;
    std::vector<double> ta, tb;
    for (auto &s : a) ta.push_back(s.total());
    for (auto &s : b) tb.push_back(s.total());
    double ma = median(ta), mb = median(tb);
    std::printf("%6d %5zu %9.2f %9.2f |", t, a.size(), ma * 1e3, mb * 1e3);
    for (int k = 0; k < kSteps; k++) {
      std::vector<double> v;
      for (auto &s : a) v.push_back(s.s[k]);
      std::printf(" %5.1f%%", 100 * median(v) / ma);
    }
    std::printf(" |       ");
    for (int k = 0; k < kSteps; k++) {
      std::vector<double> v;
      for (auto &s : b) v.push_back(s.s[k]);
      std::printf(" %5.1f%%", 100 * median(v) / mb);
    }
    bool agree =
        g_out[{t, 0}] == g_out[{t, 1}] && (int)g_out[{t, 0}].size() == t;
    std::printf("%s\n", agree ? "" : "  RESULTS DIFFER");
  }
  std::printf("ours with polsplit64s_scr in place of the descent:\n");
  for (int t : sizes) {
    auto &c = g_runs[{t, 2}];
    if (c.empty()) continue;
    std::vector<double> tc, rc;
    for (auto &s : c) tc.push_back(s.total()), rc.push_back(s.s[kRoots]);
    std::printf("%6d %9.2f ms, roots %9.2f ms%s\n", t, 1e3 * median(tc),
                1e3 * median(rc),
                g_out[{t, 2}] == g_out[{t, 1}] ? "" : "  RESULTS DIFFER");
  }
  std::printf("step medians (ms), ours | FLINT:\n");
  for (int t : sizes) {
    auto &a = g_runs[{t, 0}], &b = g_runs[{t, 1}];
    if (a.empty() || b.empty()) continue;
    std::printf("%6d", t);
    for (auto *r : {&a, &b}) {
      for (int k = 0; k < kSteps; k++) {
        std::vector<double> v;
        for (auto &s : *r) v.push_back(s.s[k]);
        std::printf(" %8.2f", 1e3 * median(v));
      }
      std::printf(r == &a ? " |" : "\n");
    }
  }
  return status;
}
