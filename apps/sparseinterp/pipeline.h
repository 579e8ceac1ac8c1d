// Ben-Or/Tiwari interpolation with a Kronecker substitution (or, past p - 1,
// groups of variables: group_support.h) modulo primes with smooth p - 1:
// the steps of the road (probes, recurrence, roots, logarithms,
// coefficients), the Chinese remainder step over several primes, and the
// check against the black box.
#ifndef SPARSEINTERP_PIPELINE_H
#define SPARSEINTERP_PIPELINE_H

#include <stdint.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "blackbox.h"
#include "modarith.h"
#include "poly.h"
#include "primes.h"
#include "probe_runner.h"
#include "progress.h"

namespace si {

// 29 * 2^57 + 1: p - 1 = 2^57 * 29, primitive root 3.
constexpr int64_t kDefaultPrime = INT64_C(4179340454199820289);
// p - 1 must factor over the primes below this bound.
constexpr int64_t kSmoothBound = INT64_C(1) << 20;

// A prime ready for interpolation: p - 1 factored, a primitive root and the
// discrete-logarithm tables.  Throws input_error when p is not a prime in
// [3, 2^63) or p - 1 has a prime factor of 2^20 or more.
struct PrimeContext {
  explicit PrimeContext(int64_t p);
  Mod P;
  std::vector<PrimeFactor> factors;
  int64_t omega;
  DiscreteLog dlog;
  std::string describe() const;  // "29*2^57 + 1" style factorisation of p-1
};

// The Kronecker map: exponent vector e <-> K = sum e_j E_j with
// E_j = D_1 ... D_(j-1); range = D_1 ... D_n (saturated at 2^63).
struct Kronecker {
  explicit Kronecker(const std::vector<int64_t> &D);
  std::vector<int64_t> D, E;
  int64_t range;
  // Digits of K base D_j; false when K >= range (a digit out of range).
  bool decode(int64_t K, Exponent *e) const;
};

// Small deterministic generator for shifts and random points (splitmix64).
class Random {
 public:
  explicit Random(uint64_t s) : s_(s) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t below(int64_t n) { return (int64_t)(next() % (uint64_t)n); }

 private:
  uint64_t s_;
};

// Processor time of the calling thread, in seconds: the clock of the step
// times of a run on one thread (other processes do not inflate it).
double cpu_seconds();
// Wall time, in seconds from an arbitrary origin: the clock of the step
// times when the probes run on several threads or processes, where the
// calling thread's processor time would miss the work.
double wall_seconds();

// ---- the steps, usable one by one (the benchmark times them) -------------

// Probes on demand: S[0 .. size) of the stream's values, or of the
// runner's sequence when a runner is given (then stream is unused).
struct ProbeBuffer {
  ProbeStream *stream;
  std::vector<int64_t> S;
  double seconds;                // spent in the stream
  Progress *progress = nullptr;  // ticked between chunks of probes
  ProbeRunner *runner = nullptr;
  ProbeSequence seq{};
  bool wall_clock = false;  // seconds in wall time (else processor time)
  void extend(size_t n);
};

struct Recurrence {
  std::vector<int64_t> L;  // monic, degree `degree` (empty when the zero box)
  int degree = -1;         // -1: every probe was zero
  int tries = 0;           // Berlekamp-Massey runs and confirmations
};
// Berlekamp-Massey with early termination: the probes grow from
// kFirstProbes by an eighth at a time (at least kFirstProbes more), every
// probe made kept, until the degree is below half the terms used; a second
// try with kConfirm further terms must keep the same recurrence.  A
// recurrence of degree t thus settles within 2.25 t + 32 probes in all, and
// each run pays only for its new probes (BerlekampMassey64s_more carries
// the previous run's state on).
// The second try checks the recurrence on the windows the first run did not
// cover instead of running Berlekamp-Massey again: for 2*degree <= terms the
// minimal recurrence is unique, so a rerun would return the same polynomial
// exactly when the check passes.  Throws failure when the recurrence has
// more than max_terms terms: then probe_cap(max_terms) probes do not settle
// it, or settle it at a larger degree.
constexpr int kConfirm = 8;
constexpr size_t kFirstProbes = 16;
// Terms a run can recover at most (--max-terms): 2^18 probes, beyond which
// the quadratic recurrence and root steps are impractical.
constexpr int64_t kMaxTerms = (INT64_C(1) << 17) - 1;
// The probes that settle any recurrence of degree <= max_terms:
// 2 max_terms + 2, at least kFirstProbes; the last run uses exactly these.
size_t probe_cap(int64_t max_terms);
// The probes of the run after one on N, at most cap.
size_t next_probe_count(size_t N, size_t cap);
Recurrence find_recurrence(ProbeBuffer &buf, const Mod &P,
                           int64_t max_terms = kMaxTerms,
                           Progress *progress = nullptr);

// Where the root finder's progress lines go: a file descriptor, or -1 for
// nowhere.  They never reach standard output.
// With `lines`, the root finder's two lines go there instead.
std::vector<int64_t> find_roots(const std::vector<int64_t> &L, int degree,
                                const Mod &P, int progress_fd,
                                Progress *progress = nullptr,
                                std::ostream *lines = nullptr);

// Why `roots` cannot be those of a correct run's recurrence of this degree
// (fewer than the degree, or 0 among them), or "" when they can.
std::string roots_problem(const std::vector<int64_t> &roots, int degree);

// Weights X with sum_j X_j V_j^(k0 + k) = S[k], k < n.
std::vector<int64_t> solve_weights(const std::vector<int64_t> &V,
                                   const int64_t *S, int k0, const Mod &P,
                                   Progress *progress = nullptr);

// ---- the whole run --------------------------------------------------------

// Limits of the options, all checked in check_options.
constexpr int64_t kMaxPrimes = 4096;
// --primes auto: primes are added until the coefficients' symmetric Chinese
// remainders stop changing and the check passes.
constexpr int64_t kAutoPrimes = -1;
constexpr int64_t kMaxVerify = 1000000;

struct Options {
  std::vector<int64_t> primes;    // distinct; the first recovers the support
                                  // (default kDefaultPrime)
  int64_t nprimes = kAutoPrimes;  // primes for the coefficients,
                                  // 1..kMaxPrimes, or kAutoPrimes
  int64_t verify = 2;             // random points checked at a fresh prime,
                                  // 0..kMaxVerify
  uint64_t seed = 0x5eed5eedull;
  std::vector<int64_t> degree;     // maximum exponent per variable (or one for
                                   // all), 0..kMaxExponent; empty: the black
                                   // box's own bounds
  int64_t max_terms = kMaxTerms;   // 1..kMaxTerms
  int attempts = 3;                // shifts tried before giving up
  int jobs = 1;                    // threads for the probes, the check's
                                   // evaluations and the coefficient solves,
                                   // 1..kMaxJobs; the result does not depend
                                   // on it
  ProbeRunner *runner = nullptr;   // the probes go there instead (another
                                   // transport, such as several processes);
                                   // jobs then only counts solves
  std::ostream *log = nullptr;     // step and progress lines, or none
  bool progress_in_place = false;  // the log is a terminal: one progress
                                   // line rewritten in place
  int progress_fd = -1;            // root finder's lines (2: standard error)
  bool root_lines_on_log = false;  // ... or on the log instead
  std::ostream *progress_log = nullptr;  // progress lines there, not on
                                         // the log
};

// Throws input_error naming the option when a value is out of its range,
// the degree list has neither one nor nvars entries, or a prime is given
// twice.
void check_options(const Options &opt, int nvars);

struct Step {
  std::string name;
  std::string count;
  double seconds = 0;
};

struct Result {
  Poly poly;
  std::vector<Step> steps;
  std::vector<int64_t> primes;  // the primes of the coefficients
  int64_t verify_prime = 0;
};

// Interpolates the black box; throws Error with a one-line reason when the
// result cannot be recovered or does not verify.
Result interpolate(const BlackBox &box, const Options &opt);

}  // namespace si

#endif
