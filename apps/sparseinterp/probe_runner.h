// Probes and evaluations of a black box spread over threads (and, through
// a transport, over processes).  The values never depend on how the work
// is split: probe k of a sequence is the same number whichever stream
// computes it, and the callers draw every random point before asking.
#ifndef SPARSEINTERP_PROBE_RUNNER_H
#define SPARSEINTERP_PROBE_RUNNER_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "blackbox.h"
#include "modarith.h"

namespace si {

// The sequence f(c_1 alpha_1^k, ..., c_n alpha_n^k) mod p, k = k0, k0 + 1, ...
struct ProbeSequence {
  Mod p;
  std::vector<int64_t> alpha;
  std::vector<int64_t> scale;  // empty: every c_j = 1
  int64_t k0 = 0;
};
bool same_sequence(const ProbeSequence &a, const ProbeSequence &b);

class ProbeRunner {
 public:
  virtual ~ProbeRunner() = default;
  // Threads the work may be spread on, over every process.
  virtual int width() const = 0;
  // values[i] = probe k0 + first + i of seq, i < count.
  virtual void fill(const ProbeSequence &seq, int64_t first, int64_t *values,
                    size_t count) = 0;
  // values[i] = f(points[i n .. i n + n)) mod p, i < count, n the box's
  // variables.
  virtual void eval(const Mod &p, const int64_t *points, size_t count,
                    int64_t *values) = 0;
};

// Below these many probes (points) per thread a request uses fewer threads:
// starting a thread and a stream costs about as much as a few hundred probes
// of a cheap box.  Once a runner has timed its streams, the probes' bound
// follows the measured costs instead (see min_probes_per_thread).
constexpr size_t kMinProbesPerThread = 256;
constexpr size_t kMinPointsPerThread = 16;
// Largest --jobs.
constexpr int kMaxJobs = 1024;

// Threads worth using for `count` items at `min_each` per thread.
int threads_for(size_t count, size_t min_each, int width);

// Splits [0, count) into contiguous pieces, one per entry of `weights` (the
// threads of each process, in order), each as long as its share of the
// threads used; the first processes get the threads first, so that a small
// request stays local.  Returns the piece boundaries, weights.size() + 1 of
// them.
std::vector<size_t> split_over(size_t count, size_t min_each,
                               const std::vector<int> &weights);

// Runs fn(i, begin, end) for the pieces of split_over(count, min_each,
// {threads}) on their own threads, the first on the caller's; rethrows the
// first piece's exception, after every thread has ended.
void run_pieces(size_t count, size_t min_each, int threads,
                const std::function<void(int, size_t, size_t)> &fn);

// The probes on `jobs` threads of this process, each piece by its own stream
// box.scaled_probes(...).  The streams of the running sequence are kept with
// the k they would give next, and a piece that starts there continues with
// its stream instead of a new one (a stream may hold an external program).
class ThreadProbeRunner : public ProbeRunner {
 public:
  ThreadProbeRunner(const BlackBox &box, int jobs) : box_(box), jobs_(jobs) {}
  int width() const override { return jobs_; }
  void fill(const ProbeSequence &seq, int64_t first, int64_t *values,
            size_t count) override;
  void eval(const Mod &p, const int64_t *points, size_t count,
            int64_t *values) override;
  // The shortest piece worth a thread of its own: kMinProbesPerThread
  // until measured (the first request on several threads times one probe
  // first), then enough probes to cost four times the start of a thread
  // and a stream, so that a box of a millisecond a probe spreads even
  // short requests while a cheap one keeps them whole.
  size_t min_probes_per_thread() const;

 private:
  const BlackBox &box_;
  int jobs_;
  double probe_cost_ = 0;   // seconds per probe on one thread, 0: unknown
  double stream_cost_ = 0;  // seconds to make a stream
  ProbeSequence seq_;
  std::vector<std::pair<int64_t, std::unique_ptr<ProbeStream>>> streams_;
};

}  // namespace si

#endif
