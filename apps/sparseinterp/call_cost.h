// What a call of the caller's batch callback costs, and so how many points
// are worth asking for in one call.
#ifndef SPARSEINTERP_CALL_COST_H
#define SPARSEINTERP_CALL_COST_H

#include <stddef.h>
#include <stdint.h>

#include <mutex>
#include <vector>

namespace si {

// Most points handed to one call.
constexpr int64_t kCallbackBatch = 4096;

// A call of k points is taken to cost overhead + k * per_point seconds.
// Points asked for past a request cost per_point each and, when a later
// request uses them, save that request a call; asking for overhead /
// per_point extra points (the ski-rental rule) makes the extra cost at most
// one call's overhead even when they are never used.  So a callback whose
// calls cost more than its points (one into an interpreter) gets few large
// calls, and one whose points dominate gets about what it is asked.
//
// The costs are read off the timed calls but the first (which also pays
// for warming up): the cost per point from the median of the secants
// between the smallest call and the sizes at least twice as large, each at
// its quickest (wall times only ever come out longer than the model), the
// overhead from the smallest call less its points.  While every call timed has
// one size, the next asks for that many points past its request (once a run:
// two sizes are needed to tell the overhead from the points), and a batch is
// never more than twice the largest call timed, so that a wrong guess grows the
// batches at most twofold a call.  Safe to use from several threads at
// once.
class CallCost {
 public:
  // A call of `points` points took `seconds`.
  void add(int64_t points, double seconds);
  // Points to ask for when `request` are needed: request plus the extra
  // ones, at most kCallbackBatch in all unless the request is larger.
  int64_t batch(int64_t request) const;

 private:
  // Calls kept for the cost per point: the latest ones.
  static constexpr size_t kKept = 64;
  struct Call {
    int64_t points;
    double seconds;
  };
  mutable std::mutex mutex_;
  bool warmed_ = false;  // the first call seen, and not kept
  Call smallest_{0, 0};  // fewest points timed, its quickest call
  int64_t largest_ = 0;  // most points in a call timed
  std::vector<Call> recent_;
  size_t next_ = 0;  // where the next call goes once recent_ is full
};

}  // namespace si

#endif
