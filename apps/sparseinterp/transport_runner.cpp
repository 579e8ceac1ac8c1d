// The words of a request:
//   probes:  kind, p, n, count, k0, first, scaled, alpha[n], scale[n if scaled]
//   points:  kind, p, n, count, points[count n]
#include "transport_runner.h"

#include <exception>
#include <new>
#include <string>

#include "error.h"

namespace si {

namespace {

// Splits a batch of values between this process and the parts of a caller's transport, and answers
// such shares on the receiving side. fill and eval cut the count into consecutive ranges, encode
// each nonempty remote range as words and pass both to spread, which sends, computes the local
// range, then receives into the same output array. There, answer_request checks the words through
// request_count before it calls the runner. Index 0 of the widths, bounds and requests is this
// process, so index r is the transport's part r - 1.
enum Kind : int64_t { kProbes = 1, kPoints = 2 };

constexpr int kMaxParts = 1024;

// A failure reported by a part, as the error its code names.
[[noreturn]] void throw_part_failure(int code, const char *why) {
  const std::string msg = why[0] ? why : "the transport failed";
  if (code == ZPI_BAD_INPUT) throw input_error(msg);
  if (code == ZPI_BOX_FAILED) throw box_failure(msg);
  throw failure(msg);
}

}  // namespace

// Keeps a reference to t, not a copy, so the transport must outlive the runner.
TransportProbeRunner::TransportProbeRunner(const BlackBox &box, int jobs,
                                           const zpi_transport &t)
    : local_(box, jobs), t_(t), widths_{jobs}, nvars_(box.nvars()) {
  if (t.nparts < 1 || t.nparts > kMaxParts || !t.parts || !t.send || !t.receive)
    throw input_error("transport: from 1 to " + std::to_string(kMaxParts) +
                      " parts, their threads, send and receive expected");
  for (int i = 0; i < t.nparts; i++) {
    if (t.parts[i] < 1 || t.parts[i] > kMaxJobs)
      throw input_error("transport: part " + std::to_string(i) + " has " +
                        std::to_string(t.parts[i]) +
                        " threads, expected 1 to " + std::to_string(kMaxJobs));
    widths_.push_back(t.parts[i]);
  }
}

int TransportProbeRunner::width() const {
  int w = 0;
  for (int x : widths_) w += x;
  return w;
}

template <class Local>
void TransportProbeRunner::spread(
    const std::vector<size_t> &b,
    const std::vector<std::vector<int64_t>> &requests, int64_t *values,
    Local local) {
  std::vector<bool> sent(widths_.size(), false);
  std::exception_ptr first;
  int code = 0;
  std::string why;
  for (size_t r = 1; r < widths_.size() && !first && !code; r++) {
    // Equal bounds are an empty share: nothing is sent, and the receive loop skips the part too.
    if (b[r + 1] == b[r]) continue;
    const std::vector<int64_t> &w = requests[r];
    code = t_.send(t_.ctx, (int)r - 1, w.data(), (int64_t)w.size());
    if (code)
      why = "the transport could not send to part " + std::to_string(r - 1);
    sent[r] = code == 0;
  }
  if (!code) {
    // The exception is held back, since the parts already sent to must still be received from.
    try {
      local(b[1]);
    } catch (...) {
      first = std::current_exception();
    }
  }
  char buf[1024];
  for (size_t r = 1; r < widths_.size(); r++) {
    if (!sent[r]) continue;
    // Emptied for each part, so that a failure without a message gets the default text and not an
    // earlier part's.
    buf[0] = '\0';
    const int rc = t_.receive(t_.ctx, (int)r - 1, values + b[r],
                              (int64_t)(b[r + 1] - b[r]), buf, sizeof buf);
    buf[sizeof buf - 1] = '\0';
    // Only the first failure is kept, but the loop goes on to collect the remaining answers.
    if (rc && !code && !first) {
      code = rc;
      why = buf;
    }
  }
  if (first) std::rethrow_exception(first);
  if (code) throw_part_failure(code, why.c_str());
}

void TransportProbeRunner::fill(const ProbeSequence &seq, int64_t first,
                                int64_t *values, size_t count) {
  const std::vector<size_t> b =
      split_over(count, local_.min_probes_per_thread(), widths_);
  std::vector<std::vector<int64_t>> requests(widths_.size());
  for (size_t r = 1; r < widths_.size(); r++) {
    if (b[r + 1] == b[r]) continue;
    std::vector<int64_t> &w = requests[r];
    // The part's first probe is shifted by its offset: with first = 10 and bounds 0, 6, 10, this
    // process fills probes 10 to 15 and part 0 gets count 4 from probe 16, received at values + 6.
    w = {kProbes,
         seq.p.m(),
         nvars_,
         (int64_t)(b[r + 1] - b[r]),
         seq.k0,
         first + (int64_t)b[r],
         seq.scale.empty() ? 0 : 1};
    w.insert(w.end(), seq.alpha.begin(), seq.alpha.end());
    w.insert(w.end(), seq.scale.begin(), seq.scale.end());
  }
  spread(b, requests, values,
         [&](size_t n) { local_.fill(seq, first, values, n); });
}

void TransportProbeRunner::eval(const Mod &p, const int64_t *points,
                                size_t count, int64_t *values) {
  const std::vector<size_t> b = split_over(count, kMinPointsPerThread, widths_);
  const size_t n = (size_t)nvars_;
  std::vector<std::vector<int64_t>> requests(widths_.size());
  for (size_t r = 1; r < widths_.size(); r++) {
    if (b[r + 1] == b[r]) continue;
    std::vector<int64_t> &w = requests[r];
    w = {kPoints, p.m(), nvars_, (int64_t)(b[r + 1] - b[r])};
    w.insert(w.end(), points + b[r] * n, points + b[r + 1] * n);
  }
  spread(b, requests, values,
         [&](size_t k) { local_.eval(p, points, k, values); });
}

int64_t request_count(const int64_t *w, int64_t nwords) {
  // The range of w[2] keeps the length sums below from overflowing and the division by n valid.
  if (!w || nwords < 4 || w[2] < 1 || w[2] > (INT64_C(1) << 20) || w[3] < 0)
    return -1;
  const int64_t n = w[2], count = w[3];
  if (w[0] == kProbes) {
    if (nwords < 7 || (w[6] != 0 && w[6] != 1)) return -1;
    return nwords == 7 + n * (w[6] ? 2 : 1) ? count : -1;
  }
  // The division bounds count before n * count is formed, so the product cannot overflow: 10 words
  // with n = 3 allow at most 2 points.
  if (w[0] == kPoints)
    return count <= (nwords - 4) / n && nwords == 4 + n * count ? count : -1;
  return -1;
}

void answer_request(const BlackBox &box, ProbeRunner &runner, const int64_t *w,
                    int64_t nwords, int64_t *values) {
  // The caller must have room in values for this many results.
  const int64_t count = request_count(w, nwords);
  if (count < 0) throw failure("malformed request");
  const int64_t n = w[2];
  if (n != box.nvars()) throw failure("request for another black box");
  if (w[1] < 3 || (w[1] & 1) == 0) throw failure("malformed request");
  // Every residue of the request in [0, p): the boxes take them reduced.
  const int64_t first = w[0] == kProbes ? 7 : 4;
  // For probes the check starts at alpha, so k0 and first are not held to [0, p).
  for (int64_t i = first; i < nwords; i++)
    if (w[i] < 0 || w[i] >= w[1]) throw failure("malformed request");
  const Mod p(w[1]);
  if (w[0] == kProbes) {
    ProbeSequence seq;
    seq.p = p;
    seq.k0 = w[4];
    seq.alpha.assign(w + 7, w + 7 + n);
    if (w[6]) seq.scale.assign(w + 7 + n, w + 7 + 2 * n);
    runner.fill(seq, w[5], values, (size_t)count);
  } else {
    runner.eval(p, w + 4, (size_t)count, values);
  }
}

}  // namespace si
