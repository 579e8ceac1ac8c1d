// Grouped support recovery (group_support.h): one probe sequence at a
// random point for the nodes and weights, then one scaled sequence of
// t + kConfirm probes per group for that group's exponents.
#include "group_support.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "error.h"

namespace si {

std::vector<std::vector<int>> group_variables(
    const std::vector<int64_t> &D, int64_t p,
    const std::vector<std::string> &names) {
  const int64_t limit = p - 1;
  std::vector<std::vector<int>> groups;
  int64_t range = 1;  // the product of the last group's bounds
  for (size_t j = 0; j < D.size(); j++) {
    if (D[j] < 2) continue;  // degree 0: in no group, exponent 0
    if (D[j] > limit)
      throw input_error(
          "the exponents of " + names[j] + " up to " +
          std::to_string(D[j] - 1) + " (degree bound " + std::to_string(D[j]) +
          ") are not distinct modulo p - 1 = " + std::to_string(limit) +
          ": give a larger prime or a smaller --degree");
    if (groups.empty() || (u128)range * (u128)D[j] > (u128)limit) {
      groups.emplace_back();
      range = 1;
    }
    groups.back().push_back((int)j);
    range *= D[j];
  }
  return groups;
}

namespace {

// Time between laps, for the step lines: wall time when the probes run
// in parallel or in another process, else processor time.
class Lap {
 public:
  explicit Lap(bool wall) : wall_(wall), t_(now()) {}
  double next() {
    const double t = now(), d = t - t_;
    t_ = t;
    return d;
  }

 private:
  double now() const { return wall_ ? wall_seconds() : cpu_seconds(); }
  bool wall_;
  double t_;
};

// The probes f(scale_j alpha_j^k), k = k0, k0 + 1, ..., made by the run's
// runner.
ProbeBuffer run_probes(GroupedRun &run, const Mod &P,
                       const std::vector<int64_t> &alpha,
                       const std::vector<int64_t> &scale, int64_t k0) {
  return ProbeBuffer{
      nullptr,       {},          0,
      run.progress,  &run.runner, ProbeSequence{P, alpha, scale, k0},
      run.wall_clock};
}

// Whether S[k] = sum_i w_i m_i^k0 m_i^k for k < count, where lead[i] =
// m_i^k0: the extra probes that a sequence solved on the first t probes
// must still fit.
bool fits(const std::vector<int64_t> &m, const std::vector<int64_t> &w,
          const std::vector<int64_t> &lead, const int64_t *S, int count,
          const Mod &P) {
  std::vector<int64_t> cur(m.size());
  for (size_t i = 0; i < m.size(); i++) cur[i] = P.mul(w[i], lead[i]);
  for (int k = 0; k < count; k++) {
    int64_t sum = 0;
    for (size_t i = 0; i < m.size(); i++) {
      sum = P.add(sum, cur[i]);
      cur[i] = P.mul(cur[i], m[i]);
    }
    if (sum != S[k]) return false;
  }
  return true;
}

// The group's scale: omega^(E_j) on its variables, 1 elsewhere.
std::vector<int64_t> group_scale(const std::vector<int> &group,
                                 const Kronecker &kr, int n,
                                 const PrimeContext &ctx) {
  std::vector<int64_t> beta((size_t)n, 1);
  for (size_t k = 0; k < group.size(); k++)
    beta[(size_t)group[k]] = ctx.P.pow(ctx.omega, (uint64_t)kr.E[k]);
  return beta;
}

}  // namespace

GroupedSupport recover_grouped_support(const BlackBox &box,
                                       const PrimeContext &ctx,
                                       const std::vector<int64_t> &D,
                                       GroupedRun &run) {
  const Mod &P = ctx.P;
  const int n = box.nvars();
  const std::vector<std::vector<int>> groups =
      group_variables(D, P.m(), box.names());
  const size_t m = groups.size();
  std::vector<Kronecker> maps;
  std::vector<std::vector<int64_t>> scales;
  for (const std::vector<int> &g : groups) {
    std::vector<int64_t> Dg;
    for (int j : g) Dg.push_back(D[(size_t)j]);
    maps.emplace_back(Dg);
    scales.push_back(group_scale(g, maps.back(), n, ctx));
  }
  run.log.note(
      "the product of the degree bounds exceeds p - 1: " + std::to_string(m) +
      " groups of variables, one scaled probe sequence each");

  std::string reason;
  for (int attempt = 0; attempt < run.opt.attempts; attempt++) {
    reason.clear();  // the last attempt's reason is the one reported
    // k0 of the Vandermonde solver is an int: shifts stay below 2^31.
    const int s = 1 + (int)run.rng.below((INT64_C(1) << 31) - 2);
    std::vector<int64_t> alpha((size_t)n);
    for (int64_t &a : alpha) a = 1 + run.rng.below(P.m() - 1);
    std::ostringstream hdr;
    hdr << "p = " << P.m() << " (p - 1 = " << ctx.describe()
        << "), primitive root " << ctx.omega << ", a random point, shift " << s;
    if (attempt) hdr << " (attempt " << attempt + 1 << ")";
    run.log.note(hdr.str());

    ProbeBuffer buf = run_probes(run, P, alpha, {}, s);
    Lap lap(run.wall_clock);
    Recurrence rec = find_recurrence(buf, P, run.opt.max_terms, run.progress);
    const double t_rec = lap.next();
    run.log.step("probes",
                 std::to_string(buf.S.size()) + " (" +
                     std::to_string(rec.tries) + " tries)",
                 buf.seconds);
    run.log.step("recurrence", "degree " + std::to_string(rec.degree),
                 t_rec - buf.seconds);
    if (rec.degree < 0) return GroupedSupport();  // every probe zero: f = 0

    const std::vector<int64_t> roots =
        find_roots(rec.L, rec.degree, P, run.opt.progress_fd, run.progress,
                   run.opt.root_lines_on_log ? run.opt.log : nullptr);
    run.log.step("roots", std::to_string(roots.size()), lap.next());
    reason = roots_problem(roots, rec.degree);
    if (!reason.empty()) continue;
    const size_t t = roots.size();
    std::vector<int64_t> w =
        solve_weights(roots, buf.S.data(), s, P, run.progress);
    // The ratios divide by the weights; a minimal recurrence has none zero.
    std::vector<int64_t> winv(t);
    for (size_t i = 0; i < t; i++) winv[i] = P.inv(w[i]);
    // m_i^(s + t): the nodes at the first extra probe of every sequence.
    std::vector<int64_t> lead(t);
    for (size_t i = 0; i < t; i++)
      lead[i] = P.pow(roots[i], (uint64_t)s + (uint64_t)t);
    run.log.step("coefficients", std::to_string(t), lap.next());
    if (std::find(winv.begin(), winv.end(), 0) != winv.end()) {
      reason = "a weight of the probes is zero modulo p";
      continue;
    }

    GroupedSupport sup;
    sup.exps.assign(t, std::vector<Exponent>((size_t)n, 0));
    double probe_secs = 0, solve_secs = 0, log_secs = 0;
    size_t probes = 0;
    for (size_t g = 0; g < m && reason.empty(); g++) {
      if (run.progress)
        run.progress->tick("group " + std::to_string(g + 1) + " of " +
                           std::to_string(m));
      ProbeBuffer gbuf = run_probes(run, P, alpha, scales[g], s);
      lap.next();
      gbuf.extend(t + kConfirm);
      lap.next();
      probe_secs += gbuf.seconds;
      probes += gbuf.S.size();
      const std::vector<int64_t> wg =
          solve_weights(roots, gbuf.S.data(), s, P, run.progress);
      const bool fit = fits(roots, wg, lead, gbuf.S.data() + t, kConfirm, P);
      solve_secs += lap.next();
      if (!fit) {
        reason = "the probes scaled on group " + std::to_string(g + 1) +
                 " do not fit the " + std::to_string(t) +
                 " nodes of the first sequence";
        break;
      }
      const std::vector<int> &vars = groups[g];
      std::vector<Exponent> digits(vars.size());
      for (size_t i = 0; i < t; i++) {
        if ((i & 1023) == 0 && run.progress)
          run.progress->tick("logarithms of group " + std::to_string(g + 1) +
                             ": " + std::to_string(i) + " of " +
                             std::to_string(t));
        const int64_t K = ctx.dlog.log(P.mul(wg[i], winv[i]));
        if (!maps[g].decode(K, digits.data())) {
          reason = "a weight ratio's logarithm " + std::to_string(K) +
                   " is not below the product of the degree bounds of "
                   "group " +
                   std::to_string(g + 1) + ", " +
                   std::to_string(maps[g].range) +
                   ": a degree bound is too small";
          break;
        }
        for (size_t k = 0; k < vars.size(); k++)
          sup.exps[i][(size_t)vars[k]] = digits[k];
      }
      log_secs += lap.next();
    }
    run.log.step("group probes",
                 std::to_string(probes) + " (" + std::to_string(m) + " groups)",
                 probe_secs);
    run.log.step("group weights", std::to_string(m) + " x " + std::to_string(t),
                 solve_secs);
    // Each node must come back from its exponents: a wrapped digit (a bound
    // too small) or two terms sharing a node give garbage ratios, whose
    // logarithms may still fall in range.
    for (size_t i = 0; i < t && reason.empty(); i++) {
      int64_t v = 1;
      for (int j = 0; j < n; j++)
        if (sup.exps[i][(size_t)j])
          v = P.mul(v, P.pow(alpha[(size_t)j], sup.exps[i][(size_t)j]));
      if (v != roots[i])
        reason =
            "the exponents found for a node do not give it back: a degree "
            "bound is too small, or two terms share a value at the point";
    }
    log_secs += lap.next();
    run.log.step("logarithms", std::to_string(m) + " x " + std::to_string(t),
                 log_secs);
    if (!reason.empty()) continue;
    sup.coeffs = std::move(w);
    return sup;
  }
  throw failure(reason + " (" + std::to_string(run.opt.attempts) +
                " shifts tried)");
}

}  // namespace si
