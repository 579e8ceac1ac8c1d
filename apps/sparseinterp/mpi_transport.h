// Probe requests between MPI ranks: rank 0's runner splits each request
// over every rank (itself included, by their threads), the other ranks
// serve requests until told to stop.  Only the thread that initialised MPI
// calls these.
#ifndef SPARSEINTERP_MPI_TRANSPORT_H
#define SPARSEINTERP_MPI_TRANSPORT_H

#include <string>
#include <vector>

#include "blackbox.h"
#include "probe_runner.h"

namespace si {

// Rank 0's side.  widths[r] is rank r's --jobs (widths[0] this rank's).
class MpiProbeRunner : public ProbeRunner {
 public:
  MpiProbeRunner(const BlackBox &box, std::vector<int> widths);
  int width() const override;
  void fill(const ProbeSequence &seq, int64_t first, int64_t *values,
            size_t count) override;
  void eval(const Mod &p, const int64_t *points, size_t count,
            int64_t *values) override;

 private:
  // Waits for the values of every rank given a piece, after this rank's own
  // piece (run by local) ended; rethrows the first failure, this rank's
  // first, then by rank.
  void gather(const std::vector<size_t> &bounds, int64_t *values,
              std::exception_ptr local_error);
  ThreadProbeRunner local_;
  std::vector<int> widths_;
  int nvars_;
};

// A worker's side: serves requests with `jobs` threads until rank 0 says
// stop.  box may be null when this rank failed to build it: rank 0 then
// only sends stop.
void serve_probes(const BlackBox *box, int jobs);

// Rank 0 tells every worker to stop.
void stop_workers(int ranks);

// The tags of the messages.
enum MpiTag { kTagSetup = 1, kTagSetupText, kTagWork, kTagValues, kTagError };

}  // namespace si

#endif
