// The MPI ranks as the library's transport: rank 0's run hands each other
// rank its share of a request as words, and the other ranks answer them
// with their own copy of the box until told to stop.  Only the thread that
// initialised MPI calls these.
#ifndef SPARSEINTERP_MPI_TRANSPORT_H
#define SPARSEINTERP_MPI_TRANSPORT_H

#include <vector>

#include "zpoly64/interp.h"

namespace si {

// Rank 0's side: parts are ranks 1, 2, ..., widths[i] the threads of rank
// i + 1.  The object must outlive the run it is given to.
class MpiTransport {
 public:
  explicit MpiTransport(std::vector<int> widths);
  const zpi_transport *get() const { return &t_; }

 private:
  std::vector<int> widths_;
  zpi_transport t_;
};

// A worker's side: answers requests with box until rank 0 says stop.  box
// may be one that failed to open: then rank 0 only sends stop.
void serve_requests(zpi_box *box);

// Rank 0 tells every worker to stop.
void stop_workers(int ranks);

// The tags of the messages.
enum MpiTag { kTagSetup = 1, kTagSetupText, kTagWork, kTagValues, kTagError };

}  // namespace si

#endif
