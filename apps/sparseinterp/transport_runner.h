// Probes spread over other processes through a caller's transport (the
// zpi_transport of include/zpoly64/interp.h): each request is split between
// this process's threads and the transport's parts by their threads, a
// part's share travels as words, and the same box on the other side answers
// them (answer_request).
#ifndef SPARSEINTERP_TRANSPORT_RUNNER_H
#define SPARSEINTERP_TRANSPORT_RUNNER_H

#include <stdint.h>

#include <vector>

#include "probe_runner.h"
#include "zpoly64/interp.h"

namespace si {

class TransportProbeRunner : public ProbeRunner {
 public:
  // Throws input_error when the transport's parts are out of range.
  TransportProbeRunner(const BlackBox &box, int jobs,
                       const zpi_transport &transport);
  int width() const override;
  void fill(const ProbeSequence &seq, int64_t first, int64_t *values,
            size_t count) override;
  void eval(const Mod &p, const int64_t *points, size_t count,
            int64_t *values) override;

 private:
  // Sends each part's words, runs this process's piece, then collects every
  // part sent to, so that no answer is left in flight; rethrows the first
  // failure, this process's first.
  template <class Local>
  void spread(const std::vector<size_t> &bounds,
              const std::vector<std::vector<int64_t>> &requests,
              int64_t *values, Local local);
  ThreadProbeRunner local_;
  const zpi_transport &t_;
  std::vector<int> widths_;  // this process's jobs, then the parts'
  int nvars_;
};

// The values a request asks for, or -1 when the words are not a request.
int64_t request_count(const int64_t *words, int64_t nwords);

// Answers a request with the runner of the same box: throws Error for a
// malformed request or one for another box, and whatever the box throws.
void answer_request(const BlackBox &box, ProbeRunner &runner,
                    const int64_t *words, int64_t nwords, int64_t *values);

}  // namespace si

#endif
