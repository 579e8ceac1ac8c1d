// The caller's batch callback as a black box.
#include "callback_box.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace si {

namespace {

// Adapts a caller's C callback to the box interface: single evaluations and probe streams both go
// through CallbackBox::call, which runs the callback, times it if needed and checks what it
// returns. A stream computes a batch of points, gets their values in one call and hands them out
// over later requests. Evaluators and streams refer back to their box, which must outlive them,
// and share its cost record.
std::string point_text(const int64_t *x, int n) {
  std::string s = "(";
  for (int j = 0; j < n && j < 8; j++)
    s += (j ? ", " : "") + std::to_string(x[j]);
  if (n > 8) s += ", ...";
  return s + ")";
}

class CallbackBox : public BlackBox {
 public:
  CallbackBox(int nvars, BatchEval eval, void *ctx, int64_t min_batch,
              std::vector<std::string> names)
      : eval_(eval), ctx_(ctx), min_batch_(min_batch) {
    names_ = std::move(names);
    if (names_.empty())
      for (int j = 1; j <= nvars; j++)
        names_.push_back("x" + std::to_string(j));
    // The callback says nothing about degrees, so every variable is marked unbounded; the term
    // bound keeps its default, unknown.
    bounds_.assign((size_t)nvars, kDegreeUnbounded);
  }
  std::string describe() const override { return "callback box"; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override;
  std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                             const int64_t *scale, int64_t k0,
                                             const Mod &p) const override;

  // One call for count points, timed when the box sizes the batches;
  // every value checked.
  void call(const Mod &p, int64_t count, const int64_t *points,
            int64_t *values) const {
    const int n = nvars();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const int rc = eval_(ctx_, p.m(), n, count, points, values);
    // Recorded before the result is checked, so failed calls count too, as do the one-point calls
    // of evaluators. With a fixed min_batch nothing reads the costs, and recording is skipped.
    if (min_batch_ == 0)
      cost_.add(count,
                std::chrono::duration<double>(Clock::now() - start).count());
    // The return code covers the batch as a whole, so the message names its first point and counts
    // the others.
    if (rc != 0)
      throw BoxFailure(
          "the callback failed (returned " + std::to_string(rc) + ") modulo " +
          std::to_string(p.m()) + " at the point " + point_text(points, n) +
          (count > 1
               ? " and " + std::to_string(count - 1) + " more of its batch"
               : std::string()));
    // Later modular arithmetic relies on residues in [0, p), so each value is checked here, and
    // the message can name the exact point.
    for (int64_t i = 0; i < count; i++)
      if (values[i] < 0 || values[i] >= p.m())
        throw BoxFailure("the callback returned " + std::to_string(values[i]) +
                         " at the point " + point_text(points + i * n, n) +
                         ", not a residue modulo " + std::to_string(p.m()));
  }

  // Points to ask for in one call when a stream needs `request`.
  int64_t batch(int64_t request) const {
    return min_batch_ > 0 ? std::max(request, min_batch_)
                          : cost_.batch(request);
  }

 private:
  BatchEval eval_;
  void *ctx_;
  int64_t min_batch_;  // 0: sized by cost_
  // Mutable because timing happens in const calls; CallCost locks itself, so streams on several
  // threads can share it.
  mutable CallCost cost_;
};

class CallbackEvaluator : public Evaluator {
 public:
  CallbackEvaluator(const CallbackBox &box, const Mod &p) : box_(box), p_(p) {}
  int64_t eval(const int64_t *x) override {
    int64_t v = 0;
    box_.call(p_, 1, x, &v);
    return v;
  }

 private:
  const CallbackBox &box_;
  Mod p_;
};

// The points c_j alpha_j^k for a batch of k at a time, then one call.
class CallbackProbes : public ProbeStream {
 public:
  CallbackProbes(const CallbackBox &box, const int64_t *alpha,
                 const int64_t *scale, int64_t k0, const Mod &p)
      : box_(box),
        p_(p),
        alpha_(alpha, alpha + box.nvars()),
        x_((size_t)box.nvars()),
        pre_((size_t)box.nvars()) {
    for (size_t j = 0; j < x_.size(); j++) {
      // The stream's state is the next point not yet sent to the callback, which runs ahead of the
      // probes handed out whenever a batch exceeds its request.
      x_[j] = p.pow(alpha[j], (uint64_t)k0);
      if (scale) x_[j] = p.mul(x_[j], scale[j]);
      pre_[j] = p.shoup_pre(alpha[j]);
    }
  }
  void next(int64_t *out, int count) override {
    while (count > 0) {
      // Leftovers are used up before a new call. With min_batch 100, a request for 30 fetches 100
      // and keeps 70; a following request for 90 takes those 70, fetches 100 more for the missing
      // 20 and keeps 80.
      if (pos_ == ahead_.size()) refill(box_.batch(count));
      const int64_t k =
          std::min<int64_t>(count, (int64_t)(ahead_.size() - pos_));
      std::copy(ahead_.begin() + (ptrdiff_t)pos_,
                ahead_.begin() + (ptrdiff_t)(pos_ + (size_t)k), out);
      pos_ += (size_t)k;
      out += k;
      count -= (int)k;
    }
  }

 private:
  // The next k probes (at most kCallbackBatch) in one call.
  void refill(int64_t k) {
    // A larger request is split by the loop in next: with min_batch 1, 10000 probes become calls
    // of 4096, 4096 and 1808 points.
    k = std::min(k, kCallbackBatch);
    const size_t n = x_.size();
    points_.resize((size_t)k * n);
    for (int64_t i = 0; i < k; i++)
      for (size_t j = 0; j < n; j++) {
        // Points lie one after another, n coordinates each: with n = 3, coordinate 1 of point 2 is
        // at index 7. The coordinate is stored before it is advanced, so the batch starts at the
        // current k and leaves x_ at the first k after it.
        points_[(size_t)i * n + j] = x_[j];
        x_[j] = p_.mul_shoup(x_[j], alpha_[j], pre_[j]);
      }
    ahead_.resize((size_t)k);
    pos_ = 0;
    box_.call(p_, k, points_.data(), ahead_.data());
  }

  const CallbackBox &box_;
  Mod p_;
  std::vector<int64_t> alpha_, x_, pre_, points_;
  std::vector<int64_t> ahead_;  // probes made, from ahead_[pos_] on unused
  size_t pos_ = 0;
};

std::unique_ptr<Evaluator> CallbackBox::evaluator(const Mod &p) const {
  return std::unique_ptr<Evaluator>(new CallbackEvaluator(*this, p));
}

std::unique_ptr<ProbeStream> CallbackBox::scaled_probes(const int64_t *alpha,
                                                        const int64_t *scale,
                                                        int64_t k0,
                                                        const Mod &p) const {
  return std::unique_ptr<ProbeStream>(
      new CallbackProbes(*this, alpha, scale, k0, p));
}

}  // namespace

std::unique_ptr<BlackBox> make_callback_box(int nvars, BatchEval eval,
                                            void *ctx, int64_t min_batch,
                                            std::vector<std::string> names) {
  return std::unique_ptr<BlackBox>(
      new CallbackBox(nvars, eval, ctx, min_batch, std::move(names)));
}

}  // namespace si
