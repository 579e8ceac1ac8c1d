// The batch worth asking a callback for, from its timed calls.
#include "call_cost.h"

#include <algorithm>

namespace si {

void CallCost::add(int64_t points, double seconds) {
  if (points < 1) return;
  seconds = std::max(seconds, 0.0);
  std::lock_guard<std::mutex> lock(mutex_);
  // The first call pays for warming up (caches, an interpreter's first
  // run of the function): not a cost of the calls to come.
  if (!warmed_) {
    warmed_ = true;
    return;
  }
  if (smallest_.points == 0 || points < smallest_.points)
    smallest_ = {points, seconds};
  else if (points == smallest_.points)
    smallest_.seconds = std::min(smallest_.seconds, seconds);
  largest_ = std::max(largest_, points);
  if (recent_.size() < kKept) {
    recent_.push_back({points, seconds});
  } else {
    recent_[next_] = {points, seconds};
    next_ = (next_ + 1) % kKept;
  }
}

int64_t CallCost::batch(int64_t request) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first calls as asked; while those timed are all of one size, the
  // next one twice as large, as two sizes are needed to tell the overhead
  // from the points.
  if (recent_.empty()) return request;
  if (smallest_.points == largest_)
    return std::max(request, std::min(request + largest_, kCallbackBatch));
  // The secants from the smallest call to each size of the upper half of
  // those kept (the calls that tell most about the points), at its
  // quickest, and at least twice the smallest (closer sizes tell the noise
  // more than the points): their median, which one slow call cannot move
  // far.
  int64_t top = 0;
  for (const Call &c : recent_) top = std::max(top, c.points);
  std::vector<double> slopes;
  for (size_t i = 0; i < recent_.size(); i++) {
    const Call &c = recent_[i];
    if (c.points < 2 * smallest_.points || 2 * c.points < top) continue;
    double quickest = c.seconds;
    bool first = true;  // of its size among those kept
    for (size_t j = 0; j < recent_.size() && first; j++)
      if (recent_[j].points == c.points) {
        if (j < i) first = false;
        quickest = std::min(quickest, recent_[j].seconds);
      }
    if (first)
      slopes.push_back((quickest - smallest_.seconds) /
                       (double)(c.points - smallest_.points));
  }
  if (slopes.empty()) return request;
  std::nth_element(slopes.begin(), slopes.begin() + slopes.size() / 2,
                   slopes.end());
  const double slope = slopes[slopes.size() / 2];
  const double overhead = smallest_.seconds - slope * (double)smallest_.points;
  // At most twice the largest call timed, and kCallbackBatch.
  const int64_t most =
      std::max(request, std::min(2 * largest_, kCallbackBatch));
  // No time per point to be seen: the overhead is all there is.
  if (slope <= 0) return most;
  const double extra = std::max(overhead, 0.0) / slope;
  return extra >= (double)(most - request) ? most : request + (int64_t)extra;
}

}  // namespace si
