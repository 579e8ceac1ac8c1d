// The interpolation pipeline.  One prime recovers the support: probes at
// omega^((s + i) E_j), Berlekamp-Massey, roots, logarithms and exponent
// digits, then the weights by the transposed Vandermonde solver with
// k0 = s; bounds that multiply past p - 1 take the grouped road instead
// (group_support.h).  Further primes only solve for the coefficients on that
// support, at a random point, and their Chinese remainder gives integers.
#include "pipeline.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <sstream>
#include <thread>

#include "chinese_remainder.h"
#include "error.h"
#include "group_support.h"
#include "stdout_redirect.h"

namespace si {

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + 1e-9 * (double)ts.tv_nsec;
}

double wall_seconds() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

// The time of a step, for the step lines: processor time of the calling
// thread, or wall time when the work is spread over threads or processes.
class StepClock {
 public:
  explicit StepClock(bool wall) : wall_(wall), t_(now()) {}
  // Seconds since the start or the previous lap; starts the next lap.
  double lap() {
    const double t = now(), d = t - t_;
    t_ = t;
    return d;
  }

 private:
  double now() const { return wall_ ? wall_seconds() : cpu_seconds(); }
  bool wall_;
  double t_;
};

std::vector<PrimeFactor> checked_factors(int64_t p) {
  if (p < 3 || !is_prime(p))
    throw input_error("prime " + std::to_string(p) +
                      ": expected an odd prime below 2^63");
  std::vector<PrimeFactor> f;
  int64_t rest = 1;
  if (!factor_smooth(p - 1, kSmoothBound, &f, &rest))
    throw input_error("prime " + std::to_string(p) + ": p - 1 has the factor " +
                      std::to_string(rest) +
                      " with no prime factor below 2^20, so p - 1 is not "
                      "smooth (try the default " +
                      std::to_string(kDefaultPrime) + " = 29*2^57 + 1)");
  return f;
}

bool distinct(std::vector<int64_t> v) {
  std::sort(v.begin(), v.end());
  return std::adjacent_find(v.begin(), v.end()) == v.end();
}

// Shared state of one run: the log, the progress lines and the step table.
struct Run {
  const Options &opt;
  Result &res;
  Random rng;
  Progress &progress;  // shared with the threads of a run: thread-safe
  ProbeRunner &runner;
  bool wall_clock;  // step times in wall time: the probes run in parallel,
                    // or in another process

  ProbeBuffer probe_buffer(const Mod &P, const std::vector<int64_t> &alpha,
                           int64_t k0) {
    return ProbeBuffer{nullptr,   {},      0,
                       &progress, &runner, ProbeSequence{P, alpha, {}, k0},
                       wall_clock};
  }

  void step(const std::string &name, const std::string &count, double secs) {
    res.steps.push_back({name, count, secs});
    progress.end_line();
    if (opt.log) {
      char buf[64];
      snprintf(buf, sizeof buf, "%10.3f ms", secs * 1e3);
      std::string line = "  " + name;
      line.resize(16, ' ');
      line += count;
      if (line.size() < 48) line.resize(48, ' ');
      *opt.log << line << " " << buf << "\n";
    }
  }
  void note(const std::string &s) {
    progress.end_line();
    if (opt.log) *opt.log << "sparseinterp: " << printable(s) << "\n";
  }
};

struct Support {
  std::vector<std::vector<Exponent>> exps;
  std::vector<int64_t> coeffs;  // residues at the support prime
};

// The grouped recovery (group_support.h) reporting to the run's log.
Support grouped_support(const BlackBox &box, const PrimeContext &ctx,
                        const Kronecker &kr, Run &run) {
  struct RunLog : StepLog {
    explicit RunLog(Run &r) : run(r) {}
    void step(const std::string &name, const std::string &count,
              double seconds) override {
      run.step(name, count, seconds);
    }
    void note(const std::string &text) override { run.note(text); }
    Run &run;
  } log(run);
  GroupedRun g{run.opt, run.rng,    &run.progress,
               log,     run.runner, run.wall_clock};
  GroupedSupport gs = recover_grouped_support(box, ctx, kr.D, g);
  Support sup;
  sup.exps = std::move(gs.exps);
  sup.coeffs = std::move(gs.coeffs);
  return sup;
}

// Support and coefficients at one prime with smooth p - 1: by the Kronecker
// map when the bounds multiply to at most p - 1, else by groups.
Support recover_support(const BlackBox &box, const PrimeContext &ctx,
                        const Kronecker &kr, Run &run) {
  if (kr.range > ctx.P.m() - 1) return grouped_support(box, ctx, kr, run);
  const Mod &P = ctx.P;
  const int n = box.nvars();
  std::vector<int64_t> alpha(n);
  for (int j = 0; j < n; j++) alpha[j] = P.pow(ctx.omega, (uint64_t)kr.E[j]);
  std::string reason;
  for (int attempt = 0; attempt < run.opt.attempts; attempt++) {
    // k0 of the Vandermonde solver is an int: shifts stay below 2^31.
    int s = 1 + (int)run.rng.below((INT64_C(1) << 31) - 2);
    std::ostringstream hdr;
    hdr << "p = " << P.m() << " (p - 1 = " << ctx.describe()
        << "), primitive root " << ctx.omega << ", shift " << s;
    if (attempt) hdr << " (attempt " << attempt + 1 << ")";
    run.note(hdr.str());

    ProbeBuffer buf = run.probe_buffer(P, alpha, s);
    StepClock clock(run.wall_clock);
    Recurrence rec = find_recurrence(buf, P, run.opt.max_terms, &run.progress);
    const double t = clock.lap();
    run.step("probes",
             std::to_string(buf.S.size()) + " (" + std::to_string(rec.tries) +
                 " tries)",
             buf.seconds);
    run.step("recurrence", "degree " + std::to_string(rec.degree),
             t - buf.seconds);
    if (rec.degree < 0) return Support();  // every probe zero: f = 0

    std::vector<int64_t> roots =
        find_roots(rec.L, rec.degree, P, run.opt.progress_fd, &run.progress,
                   run.opt.root_lines_on_log ? run.opt.log : nullptr);
    run.step("roots", std::to_string(roots.size()), clock.lap());
    reason = roots_problem(roots, rec.degree);
    if (!reason.empty()) continue;

    Support sup;
    sup.exps.assign(roots.size(), std::vector<Exponent>(n));
    bool ok = true;
    for (size_t k = 0; k < roots.size() && ok; k++) {
      if ((k & 1023) == 0)
        run.progress.tick("logarithms: " + std::to_string(k) + " of " +
                          std::to_string(roots.size()));
      int64_t K = ctx.dlog.log(roots[k]);
      if (!kr.decode(K, sup.exps[k].data())) {
        ok = false;
        reason = "a root's logarithm " + std::to_string(K) +
                 " is not below the product of the degree bounds " +
                 std::to_string(kr.range) + ": a degree bound is too small";
      }
    }
    run.step("logarithms", std::to_string(roots.size()), clock.lap());
    if (!ok) continue;

    sup.coeffs = solve_weights(roots, buf.S.data(), s, P, &run.progress);
    run.step("coefficients", std::to_string(roots.size()), clock.lap());
    return sup;
  }
  throw failure(reason + " (" + std::to_string(run.opt.attempts) +
                " shifts tried)");
}

// Coefficients modulo q on a known support, at a random point r: the
// probes f(r^k), k = 1 .. tau + kConfirm, are power sums over the nodes
// prod_j r_j^e_j.  The kConfirm extra probes check the support: false
// when the support misses a term (its coefficient vanished at the support
// prime).
// Random points tried before giving up on distinct monomial values: at a
// prime near 2^62 two of tau monomials agree with probability about
// tau^2 deg / 2^63 at one point, so a second point is already rare.
constexpr int kPointAttempts = 4;

bool coefficients_at(const BlackBox &box, const Mod &Q,
                     const std::vector<std::vector<Exponent>> &exps, Run &run,
                     std::vector<int64_t> *X) {
  const int n = box.nvars();
  const size_t tau = exps.size();
  for (int attempt = 0; attempt < kPointAttempts; attempt++) {
    std::vector<int64_t> r(n);
    for (int j = 0; j < n; j++) r[j] = 1 + run.rng.below(Q.m() - 1);
    std::vector<int64_t> mu(tau);
    for (size_t k = 0; k < tau; k++) {
      int64_t v = 1;
      for (int j = 0; j < n; j++)
        if (exps[k][j]) v = Q.mul(v, Q.pow(r[j], exps[k][j]));
      mu[k] = v;
    }
    if (!distinct(mu)) continue;  // two monomials agree at r: another point
    std::vector<int64_t> S(tau + kConfirm);
    run.runner.fill(ProbeSequence{Q, r, {}, 1}, 0, S.data(), S.size());
    *X = solve_weights(mu, S.data(), 1, Q, &run.progress);
    // S[i] = sum_k X_k mu_k^(1 + i) for the extra i = tau .. tau+kConfirm-1.
    std::vector<int64_t> w(tau);
    for (size_t k = 0; k < tau; k++)
      w[k] = Q.mul((*X)[k], Q.pow(mu[k], 1 + tau));
    for (size_t i = tau; i < S.size(); i++) {
      int64_t sum = 0;
      for (size_t k = 0; k < tau; k++) {
        sum = Q.add(sum, w[k]);
        w[k] = Q.mul(w[k], mu[k]);
      }
      if (sum != S[i]) return false;
    }
    return true;
  }
  throw failure("no point with distinct monomial values found modulo " +
                std::to_string(Q.m()));
}

}  // namespace

// ---- prime context and Kronecker map --------------------------------------

PrimeContext::PrimeContext(int64_t p)
    : P(p),
      factors(checked_factors(p)),
      omega(primitive_root(P, factors)),
      dlog(P, omega, factors) {}

std::string PrimeContext::describe() const {
  std::string s;
  for (const PrimeFactor &f : factors) {
    if (!s.empty()) s += " * ";
    s += std::to_string(f.q);
    if (f.e > 1) s += "^" + std::to_string(f.e);
  }
  return s;
}

Kronecker::Kronecker(const std::vector<int64_t> &bounds) : D(bounds) {
  const u128 cap = (u128)INT64_MAX;
  u128 r = 1;
  for (int64_t d : D) {
    E.push_back((int64_t)r);
    r = r * (u128)d;
    if (r > cap) r = cap;
  }
  range = (int64_t)r;
}

bool Kronecker::decode(int64_t K, Exponent *e) const {
  if (K < 0 || K >= range) return false;
  for (size_t j = 0; j < D.size(); j++) {
    e[j] = (Exponent)(K % D[j]);
    K /= D[j];
  }
  return true;
}

// ---- steps ---------------------------------------------------------------

void ProbeBuffer::extend(size_t n) {
  if (S.size() >= n) return;
  StepClock clock(wall_clock);
  size_t have = S.size();
  S.resize(n);
  // In chunks, so that a slow black box still shows progress; chunks long
  // enough to keep every thread of the runner busy.
  const size_t chunk = std::max<size_t>(
      4096, runner ? 4 * kMinProbesPerThread * (size_t)runner->width() : 0);
  while (have < n) {
    const size_t k = std::min(chunk, n - have);
    if (runner)
      runner->fill(seq, (int64_t)have, S.data() + have, k);
    else
      stream->next(S.data() + have, (int)k);
    have += k;
    if (progress && have < n)
      progress->tick("probes: " + std::to_string(have) + " of " +
                     std::to_string(n));
  }
  seconds += clock.lap();
}

size_t probe_cap(int64_t max_terms) {
  return std::max<size_t>(kFirstProbes, 2 * (size_t)max_terms + 2);
}

size_t next_probe_count(size_t N, size_t cap) {
  // Growth by an eighth (at least kFirstProbes): a run that settles at N
  // overshoots 2t by at most a factor 1.125 or kFirstProbes probes.
  return std::min(cap, N + std::max<size_t>(kFirstProbes, N / 8));
}

Recurrence find_recurrence(ProbeBuffer &buf, const Mod &P, int64_t max_terms,
                           Progress *progress) {
  Recurrence r;
  std::vector<int64_t> L, W;
  const size_t cap = probe_cap(max_terms);
  auto too_many = [&]() {
    return failure("the recurrence did not settle within " +
                   std::to_string(cap) + " probes: more than " +
                   std::to_string(max_terms) + " terms (--max-terms " +
                   std::to_string(max_terms) + ")");
  };
  size_t last = 0;  // the previous run's probes
  for (size_t N = std::min(kFirstProbes, cap);; N = next_probe_count(N, cap)) {
    if (N == last) throw too_many();  // a run on the cap did not settle
    buf.extend(N);
    const int64_t *S = buf.S.data();
    size_t half = N / 2;
    L.assign(half + 1, 0);
    // W grows keeping its words: each run carries the previous one's
    // state on to the new probes.
    W.resize((size_t)BerlekampMassey64s_more_itch((int)N));
    int d;
    {
      Heartbeat hb(progress, "recurrence on " + std::to_string(N) + " probes");
      d = BerlekampMassey64s_more(S, (int)last, (int)N, L.data(), W.data(),
                                  P.m());
    }
    last = N;
    r.tries++;
    if (progress)
      progress->tick(std::to_string(N) + " probes, recurrence degree " +
                     std::to_string(d) + " so far");
    if (d > max_terms) throw too_many();
    size_t used = N;  // the routine drops trailing zeros first
    while (used > 0 && S[used - 1] == 0) used--;
    if (d >= (int)(used / 2)) continue;  // not below half: more probes

    // Second try on kConfirm more terms.
    buf.extend(N + kConfirm);
    S = buf.S.data();
    r.tries++;
    const size_t total = N + kConfirm;
    bool ok = true;
    if (d < 0) {  // every term used was zero: is every probe zero?
      for (size_t i = 0; i < total && ok; i++) ok = S[i] == 0;
      if (ok) return r;
      continue;
    }
    // The first run makes sum_i L_i S[j + i] vanish for the windows
    // j < used / 2; check the rest up to the last probe.  Those sums are
    // the words d .. m - 1 of rev(L) times S[j0 ..] (m words), one product.
    const size_t j0 = used / 2;
    if (j0 + (size_t)d < total) {
      if (progress)
        progress->tick("checking the recurrence of degree " +
                       std::to_string(d) + " on " + std::to_string(total) +
                       " probes");
      const int m = (int)(total - j0);
      std::vector<int64_t> Lr(L.rend() - (d + 1), L.rend());
      std::vector<int64_t> C((size_t)(d + m));
      std::vector<int64_t> Wm((size_t)polmul64s_itch(d, m - 1));
      polmul64s_scr(Lr.data(), S + j0, C.data(), d, m - 1, P.m(), Wm.data());
      for (int k = d; k < m && ok; k++) ok = C[(size_t)k] == 0;
    }
    if (ok) {
      r.degree = d;
      r.L.assign(L.begin(), L.begin() + d + 1);
      return r;
    }
  }
}

std::vector<int64_t> solve_weights(const std::vector<int64_t> &V,
                                   const int64_t *S, int k0, const Mod &P,
                                   Progress *progress) {
  const int n = (int)V.size();
  std::vector<int64_t> X(n), M(n + 1), Q(n + 1);
  if (n == 0) return X;
  // The solver reports equal nodes on standard output; callers pass
  // distinct nodes, but the line must never reach the result either way.
  StdoutRedirect redirect(2);
  Heartbeat hb(progress, "coefficients of " + std::to_string(n) + " terms");
  std::vector<int64_t> W((size_t)VandermondeSolve64s_itch(n));
  VandermondeSolve64s_scr(V.data(), S, n, X.data(), M.data(), Q.data(), k0,
                          P.m(), W.data());
  return X;
}

// ---- the whole run ---------------------------------------------------------

namespace {
// An option's value in a message; the parser keeps numbers of 2^63 or more
// as INT64_MAX.
std::string shown(int64_t v) {
  return v == INT64_MAX ? std::string("2^63 or more") : std::to_string(v);
}
}  // namespace

void check_options(const Options &opt, int nvars) {
  if (opt.nprimes != kAutoPrimes &&
      (opt.nprimes < 1 || opt.nprimes > kMaxPrimes))
    throw input_error("--primes: expected auto or a count from 1 to " +
                      std::to_string(kMaxPrimes) + ", found " +
                      shown(opt.nprimes));
  if ((int64_t)opt.primes.size() > kMaxPrimes)
    throw input_error("--prime: at most " + std::to_string(kMaxPrimes) +
                      " primes, found " + std::to_string(opt.primes.size()));
  if (opt.jobs < 1 || opt.jobs > kMaxJobs)
    throw input_error("--jobs: expected a count from 1 to " +
                      std::to_string(kMaxJobs) + ", found " +
                      std::to_string(opt.jobs));
  if (opt.verify < 0 || opt.verify > kMaxVerify)
    throw input_error("--verify: expected a count from 0 to " +
                      std::to_string(kMaxVerify) + ", found " +
                      shown(opt.verify));
  if (opt.max_terms < 1 || opt.max_terms > kMaxTerms)
    throw input_error("--max-terms: expected a count from 1 to " +
                      std::to_string(kMaxTerms) + ", found " +
                      shown(opt.max_terms));
  for (int64_t d : opt.degree)
    if (d < 0 || (uint64_t)d > kMaxExponent)
      throw input_error("--degree: expected bounds from 0 to 2^62 - 1, found " +
                        shown(d));
  if (opt.degree.size() > 1 && (int)opt.degree.size() != nvars)
    throw input_error("--degree gives " + std::to_string(opt.degree.size()) +
                      " bounds for " + std::to_string(nvars) + " variables");
  for (size_t i = 0; i < opt.primes.size(); i++)
    for (size_t k = 0; k < i; k++)
      if (opt.primes[k] == opt.primes[i])
        throw input_error("--prime: " + std::to_string(opt.primes[i]) +
                          " is given twice; the primes must be distinct");
}

namespace {

// The exclusive degree bounds of the run: the box's own, or --degree.
std::vector<int64_t> degree_bounds(const BlackBox &box, const Options &opt) {
  const int n = box.nvars();
  std::vector<int64_t> D = box.degree_bounds();
  for (int j = 0; j < n && !opt.degree.empty(); j++)
    D[j] = (opt.degree.size() == 1 ? opt.degree[0] : opt.degree[j]) + 1;
  for (int j = 0; j < n; j++)
    if (D[j] == kDegreeUnbounded)
      throw input_error("the degree in " + box.names()[j] +
                        " may exceed 2^62 - 1, the largest exponent that can "
                        "be recovered (give --degree if it does not)");
  return D;
}

// The primes of a run in order: the given ones (or the default), then
// further smooth ones not given, at most kMaxPrimes; each checked.
class PrimeList {
 public:
  explicit PrimeList(const Options &opt) : given_(opt.primes) {
    if (given_.empty()) given_.push_back(kDefaultPrime);
    for (int64_t q : given_)
      if (q < 3 || !is_prime(q))
        throw input_error("prime " + std::to_string(q) +
                          ": expected an odd prime below 2^63");
    sorted_ = given_;
    std::sort(sorted_.begin(), sorted_.end());
  }
  size_t given() const { return given_.size(); }
  // The i-th prime; 0 past kMaxPrimes (or past the supply).
  int64_t at(size_t i) {
    while (i >= list_.size() && list_.size() < (size_t)kMaxPrimes) {
      if (list_.size() < given_.size()) {
        list_.push_back(given_[list_.size()]);
        continue;
      }
      const int64_t q = further_prime(next_++);
      if (q == 0) return 0;
      if (!std::binary_search(sorted_.begin(), sorted_.end(), q))
        list_.push_back(q);
    }
    return i < list_.size() ? list_[i] : 0;
  }
  // The primes handed out so far: at(0) .. at(n - 1).
  std::vector<int64_t> first(size_t n) const {
    return std::vector<int64_t>(list_.begin(), list_.begin() + n);
  }

 private:
  std::vector<int64_t> given_, sorted_, list_;
  size_t next_ = 0;  // the next further_prime to look at
};

void log_header(const BlackBox &box, const std::vector<int64_t> &D, Run &run) {
  const int n = box.nvars();
  std::ostringstream hdr;
  hdr << box.describe() << ": " << n << " variables, degree bounds";
  for (int j = 0; j < n && j < 12; j++)
    hdr << (j ? ", " : " ") << box.names()[j] << " < " << D[j];
  if (n > 12) hdr << ", ...";
  run.note(hdr.str());
}

// A box with more terms than allowed is refused before any probe when the
// count is known exactly; a mere bound is announced.
void check_term_bound(const BlackBox &box, const Kronecker &kr, Run &run) {
  const TermBound tb = box.term_bound();
  const uint64_t most = std::min(tb.count, (uint64_t)kr.range);
  const int64_t limit = run.opt.max_terms;
  if (most <= (uint64_t)limit) return;
  if (tb.exact)
    throw failure(box.describe() + " has " + std::to_string(tb.count) +
                  " terms, more than the limit of " + std::to_string(limit) +
                  " (--max-terms)");
  run.note("up to " +
           (most == UINT64_MAX ? std::string("2^64") : std::to_string(most)) +
           " terms possible; the run stops past " + std::to_string(limit) +
           " (--max-terms)");
}

// coefficients_at with its step line.
bool timed_coefficients(const BlackBox &box, int64_t q, const Support &sup,
                        Run &run, std::vector<int64_t> *X) {
  StepClock clock(run.wall_clock);
  bool ok = coefficients_at(box, Mod(q), sup.exps, run, X);
  run.step("coefficients",
           std::to_string(sup.exps.size()) + " mod " + std::to_string(q),
           clock.lap());
  return ok;
}

// A term missing from the support: its coefficient vanished modulo the
// support prime.  Recovers the support again modulo primes[i], takes the
// union, and solves primes[0 .. i] again on it.
void repair_support(const BlackBox &box, const Kronecker &kr,
                    const std::vector<int64_t> &primes, size_t i, Run &run,
                    Support *sup, std::vector<std::vector<int64_t>> *C) {
  const std::string p0 = std::to_string(primes[0]);
  run.note("the support misses a term modulo " + p0 +
           "; recovering it modulo " + std::to_string(primes[i]));
  std::unique_ptr<PrimeContext> ctx;
  try {
    ctx.reset(new PrimeContext(primes[i]));
  } catch (const Error &e) {
    throw failure("a coefficient vanishes modulo " + p0 +
                  ", and recovering the support again needs " + e.message());
  }
  // Bounds beyond this p - 1 take the grouped road, which needs each bound
  // alone to fit.
  for (int64_t d : kr.D)
    if (d > primes[i] - 1)
      throw failure("a coefficient vanishes modulo " + p0 +
                    " and the degree bounds are too large to recover the "
                    "support modulo " +
                    std::to_string(primes[i]));
  Support more = recover_support(box, *ctx, kr, run);
  for (auto &e : more.exps)
    if (std::find(sup->exps.begin(), sup->exps.end(), e) == sup->exps.end())
      sup->exps.push_back(e);
  for (size_t k = 0; k <= i; k++)
    if (!timed_coefficients(box, primes[k], *sup, run, &(*C)[k]))
      throw failure("the support recovered modulo " + p0 + " and " +
                    std::to_string(primes[i]) +
                    " still misses terms: a coefficient may vanish "
                    "modulo both, or a degree bound is too small (exponents "
                    "collide)");
}

// The polynomial of the symmetric lifts on the support.
Poly lifted_poly(const std::vector<std::string> &names, const Support &sup,
                 const ChineseRemainder &crt) {
  Poly f;
  f.names = names;
  for (size_t k = 0; k < sup.exps.size(); k++) {
    Term t;
    t.e = sup.exps[k];
    t.c = crt.lift(k);
    f.terms.push_back(std::move(t));
  }
  f.normalize();
  return f;
}

// The check: random points modulo a prime used nowhere else, so that
// integer coefficients beyond the range of the primes are caught too.
// Returns false at the first point where f and the box differ.
bool verify(const BlackBox &box, const Poly &f,
            const std::vector<int64_t> &primes, Run &run) {
  StepClock clock(run.wall_clock);
  const size_t n = (size_t)box.nvars();
  const int64_t vq = prime_below(INT64_MAX, primes);
  run.res.verify_prime = vq;
  Mod V(vq);
  // In batches: the points of a batch drawn in order, then evaluated on the
  // runner's threads, the result's values on this process's.
  const size_t batch = std::max<size_t>(
      1024, 4 * kMinPointsPerThread * (size_t)run.runner.width());
  const int threads = run.opt.jobs;
  std::vector<int64_t> x, want, got;
  for (int64_t done = 0; done < run.opt.verify;) {
    const size_t m =
        (size_t)std::min<int64_t>((int64_t)batch, run.opt.verify - done);
    x.resize(m * n);
    for (int64_t &v : x) v = run.rng.below(vq);
    want.resize(m);
    got.resize(m);
    run.runner.eval(V, x.data(), m, want.data());
    run_pieces(m, kMinPointsPerThread,
               threads_for(m, kMinPointsPerThread, threads),
               [&](int, size_t begin, size_t end) {
                 for (size_t i = begin; i < end; i++)
                   got[i] = eval_mod(f, x.data() + i * n, V);
               });
    done += (int64_t)m;
    if (want == got) continue;
    run.step("verification", "failed", clock.lap());
    return false;
  }
  run.step("verification",
           std::to_string(run.opt.verify) + " points mod " + std::to_string(vq),
           clock.lap());
  return true;
}

// Why the check failed, with what more primes could do.  `settled`: the
// lifts stopped changing before the last automatic prime.
std::string verify_failure(int64_t vq, size_t K, bool automatic, bool settled) {
  std::string s = "verification failed at a random point modulo " +
                  std::to_string(vq) +
                  ": a degree bound may be too small (exponents collide), or a "
                  "coefficient may exceed half the product of the primes";
  if (automatic)
    return s + " (" + std::to_string(K) + " primes, the most a run uses" +
           (settled ? std::string("; the coefficients stopped changing, so "
                                  "colliding exponents are the likelier cause)")
                    : std::string(")"));
  if ((int64_t)K < kMaxPrimes)
    return s + " (try --primes " + std::to_string(K + 1) + " or --primes auto)";
  return s + " of the largest --primes " + std::to_string(kMaxPrimes);
}

// One prime's coefficient solve, run on a thread of its own.
struct Solve {
  int64_t q = 0;
  uint64_t seed = 0;
  std::vector<int64_t> X;
  bool ok = false;
  double seconds = 0;
  std::exception_ptr error;
};

// coefficients_at for each prime of the batch, on up to opt.jobs threads.
// Each prime draws its random point from its own seed, so that the result
// does not depend on the number of threads.  Solves side by side probe on
// their own thread each; one at a time, a solve has the run's runner (all
// its threads, or the ranks of a transport, which only one caller may use).
void solve_batch(const BlackBox &box, const Support &sup,
                 std::vector<Solve> *batch, Run &run) {
  const bool side_by_side =
      batch->size() > 1 && run.opt.jobs > 1 && !run.opt.runner;
  auto one = [&](Solve &s) {
    try {
      ThreadProbeRunner single(box, 1);
      Run sub{run.opt,
              run.res,
              Random(s.seed),
              run.progress,
              side_by_side ? single : run.runner,
              run.wall_clock};
      StepClock clock(run.wall_clock);
      s.ok = coefficients_at(box, Mod(s.q), sup.exps, sub, &s.X);
      s.seconds = clock.lap();
    } catch (...) {
      s.error = std::current_exception();
    }
  };
  if (!side_by_side) {
    for (Solve &s : *batch) one(s);
    return;
  }
  std::vector<std::thread> threads;
  for (Solve &s : *batch) threads.emplace_back(one, std::ref(s));
  for (std::thread &t : threads) t.join();
}

// A seed per prime index: the same point for prime i whatever the batches.
uint64_t point_seed(uint64_t base, size_t i) {
  return Random(base ^ (UINT64_C(0x9E3779B97F4A7C15) * (uint64_t)i)).next();
}

}  // namespace

Result interpolate(const BlackBox &box, const Options &opt) {
  check_options(opt, box.nvars());
  Result res;
  std::unique_ptr<ProbeRunner> threads;
  if (!opt.runner) threads.reset(new ThreadProbeRunner(box, opt.jobs));
  ProbeRunner &runner = opt.runner ? *opt.runner : *threads;
  Progress progress(opt.progress_log ? opt.progress_log : opt.log);
  progress.set_in_place(opt.progress_in_place);
  Run run{opt,      res,    Random(opt.seed),
          progress, runner, runner.width() > 1 || box.external()};

  const std::vector<int64_t> D = degree_bounds(box, opt);
  Kronecker kr(D);
  PrimeList primes(opt);
  const int64_t p0 = primes.at(0);
  log_header(box, D, run);

  PrimeContext ctx(p0);
  // Bounds beyond p - 1 take the grouped road; refuse a bound that fits no
  // group before any probe.
  if (kr.range > p0 - 1) group_variables(D, p0, box.names());
  check_term_bound(box, kr, run);

  Support sup = recover_support(box, ctx, kr, run);
  const bool automatic = opt.nprimes == kAutoPrimes;
  // Explicit: exactly max(K, the primes given).  Automatic: until the lifts
  // stop changing and the check passes, at most kMaxPrimes.
  const size_t want = automatic ? (size_t)kMaxPrimes
                                : std::max((size_t)opt.nprimes, primes.given());
  const uint64_t seeds = run.rng.next();
  std::vector<std::vector<int64_t>> C{sup.coeffs};
  ChineseRemainder crt(sup.exps.size());
  crt.add(p0, sup.coeffs);
  // Automatic runs log one coefficient line per stretch of primes.
  double pending_seconds = 0;
  size_t pending = 0;
  auto flush_pending = [&]() {
    if (!pending) return;
    run.step("coefficients",
             std::to_string(sup.exps.size()) + " mod " +
                 std::to_string(pending) + " more primes",
             pending_seconds);
    pending = 0;
    pending_seconds = 0;
  };
  bool checked = false;  // the lifts as they are failed the check
  size_t i = 1;
  bool done = false;
  while (!done) {
    std::vector<Solve> batch;
    for (size_t b = 0; b < (size_t)std::max(1, opt.jobs) && i + b < want; b++) {
      Solve s;
      s.q = primes.at(i + b);
      if (s.q == 0) break;
      s.seed = point_seed(seeds, i + b);
      batch.push_back(std::move(s));
    }
    if (batch.empty()) break;  // the last prime
    solve_batch(box, sup, &batch, run);
    for (Solve &s : batch) {
      if (s.error) std::rethrow_exception(s.error);
      if (automatic) {
        pending++;
        pending_seconds += s.seconds;
      } else {
        run.step(
            "coefficients",
            std::to_string(sup.exps.size()) + " mod " + std::to_string(s.q),
            s.seconds);
      }
      C.push_back(std::move(s.X));
      if (!s.ok) {
        // The rest of the batch solved on the old support: solved again.
        flush_pending();
        repair_support(box, kr, primes.first(i + 1), i, run, &sup, &C);
        crt = ChineseRemainder(sup.exps.size());
        for (size_t k = 0; k <= i; k++) crt.add(primes.at(k), C[k]);
        checked = false;
        i++;
        break;
      }
      const bool same = crt.add(s.q, C[i]);
      i++;
      if (!automatic || !same) {
        if (!same) checked = false;
        continue;
      }
      // Every lift unchanged by one more prime: check the polynomial, once
      // per change of the lifts.
      if (checked) continue;
      flush_pending();
      checked = true;
      res.poly = lifted_poly(box.names(), sup, crt);
      if (opt.verify == 0 || verify(box, res.poly, primes.first(i), run)) {
        done = true;
        break;
      }
    }
  }
  flush_pending();
  res.primes = primes.first(i);
  if (done) return res;
  // Every prime used: the last lifts, checked once.
  if (!checked) {
    res.poly = lifted_poly(box.names(), sup, crt);
    if (opt.verify == 0 || verify(box, res.poly, res.primes, run)) return res;
  }
  throw failure(verify_failure(res.verify_prime, i, automatic, checked));
}

}  // namespace si
