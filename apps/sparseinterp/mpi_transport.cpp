// The messages: a request is one array of int64 words,
//   probes:  kind, p, n, count, k0, first, scaled, alpha[n], scale[n if scaled]
//   points:  kind, p, n, count, points[count n]
//   stop:    kind
// answered by the count values (kTagValues) or by a reason (kTagError: the
// exit status as one byte '1' or '2', then the text).
#include "mpi_transport.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <thread>

#include "error.h"

namespace si {

namespace {

enum Kind : int64_t { kProbes = 1, kPoints = 2, kStop = 3 };

// Waits for a message without spinning: MPI's own blocking calls poll at
// full speed, and a rank waiting for its next request (or rank 0 for the
// last piece) would take a processor from the ranks still probing.  The
// pauses grow to a quarter of a millisecond: every request pays them twice
// (the rank's wait for it, rank 0's wait for the values), and 8 ranks of a
// 1 ms box probed 2,121 points in 0.40 s with it against 0.45 s with a
// millisecond (AMD EPYC, 9 cores).
constexpr int kMaxPauseUs = 250;

void wait_for(int from, int tag, MPI_Status *st) {
  auto pause = std::chrono::microseconds(20);
  for (;;) {
    int flag = 0;
    MPI_Iprobe(from, tag, MPI_COMM_WORLD, &flag, st);
    if (flag) return;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(kMaxPauseUs));
  }
}

void send_words(const std::vector<int64_t> &w, int rank) {
  MPI_Send(w.data(), (int)w.size(), MPI_INT64_T, rank, kTagWork,
           MPI_COMM_WORLD);
}

void send_error(int status, const std::string &msg) {
  std::string text = std::string(1, status == kExitUsage ? '2' : '1') + msg;
  MPI_Send(text.data(), (int)text.size(), MPI_CHAR, 0, kTagError,
           MPI_COMM_WORLD);
}

std::vector<int64_t> receive_words(int from, int tag) {
  MPI_Status st;
  wait_for(from, tag, &st);
  int len = 0;
  MPI_Get_count(&st, MPI_INT64_T, &len);
  std::vector<int64_t> w((size_t)len);
  MPI_Recv(w.data(), len, MPI_INT64_T, from, tag, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return w;
}

// The values of one request, or an Error.
std::vector<int64_t> answer(const BlackBox *box, ThreadProbeRunner *runner,
                            const std::vector<int64_t> &w) {
  if (!box) throw failure("no black box on this rank");
  if (w.size() < 4) throw failure("malformed request");
  const Mod p(w[1]);
  const size_t n = (size_t)w[2], count = (size_t)w[3];
  if ((int)n != box->nvars()) throw failure("request for another black box");
  const size_t words =
      w[0] == kProbes ? 7 + n * (w.size() > 6 && w[6] ? 2 : 1) : 4 + n * count;
  if (w.size() != words || (w[0] != kProbes && w[0] != kPoints))
    throw failure("malformed request");
  std::vector<int64_t> values(count);
  if (w[0] == kProbes) {
    ProbeSequence seq;
    seq.p = p;
    seq.k0 = w[4];
    const int64_t first = w[5];
    const bool scaled = w[6] != 0;
    seq.alpha.assign(w.begin() + 7, w.begin() + 7 + (long)n);
    if (scaled) seq.scale.assign(w.begin() + 7 + (long)n, w.end());
    runner->fill(seq, first, values.data(), count);
  } else {
    runner->eval(p, w.data() + 4, count, values.data());
  }
  return values;
}

}  // namespace

MpiProbeRunner::MpiProbeRunner(const BlackBox &box, std::vector<int> widths)
    : local_(box, widths.at(0)),
      widths_(std::move(widths)),
      nvars_(box.nvars()) {}

int MpiProbeRunner::width() const {
  int w = 0;
  for (int x : widths_) w += x;
  return w;
}

void MpiProbeRunner::gather(const std::vector<size_t> &b, int64_t *values,
                            std::exception_ptr local_error) {
  std::exception_ptr first = local_error;
  for (size_t r = 1; r < widths_.size(); r++) {
    if (b[r + 1] == b[r]) continue;
    MPI_Status st;
    wait_for((int)r, MPI_ANY_TAG, &st);
    if (st.MPI_TAG == kTagValues) {
      MPI_Recv(values + b[r], (int)(b[r + 1] - b[r]), MPI_INT64_T, (int)r,
               kTagValues, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      continue;
    }
    int len = 0;
    MPI_Get_count(&st, MPI_CHAR, &len);
    std::string text((size_t)len, '\0');
    MPI_Recv(&text[0], len, MPI_CHAR, (int)r, st.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    if (!first) {
      const int status =
          !text.empty() && text[0] == '2' ? kExitUsage : kExitFailure;
      first = std::make_exception_ptr(
          Error(status, "rank " + std::to_string(r) + ": " +
                            (text.empty() ? text : text.substr(1))));
    }
  }
  if (first) std::rethrow_exception(first);
}

void MpiProbeRunner::fill(const ProbeSequence &seq, int64_t first,
                          int64_t *values, size_t count) {
  const std::vector<size_t> b =
      split_over(count, local_.min_probes_per_thread(), widths_);
  for (size_t r = 1; r < widths_.size(); r++) {
    if (b[r + 1] == b[r]) continue;
    std::vector<int64_t> w = {kProbes,
                              seq.p.m(),
                              nvars_,
                              (int64_t)(b[r + 1] - b[r]),
                              seq.k0,
                              first + (int64_t)b[r],
                              seq.scale.empty() ? 0 : 1};
    w.insert(w.end(), seq.alpha.begin(), seq.alpha.end());
    w.insert(w.end(), seq.scale.begin(), seq.scale.end());
    send_words(w, (int)r);
  }
  // Every request sent is answered before this returns or throws, so that
  // no reply is left in flight.
  std::exception_ptr error;
  try {
    local_.fill(seq, first, values, b[1]);
  } catch (...) {
    error = std::current_exception();
  }
  gather(b, values, error);
}

void MpiProbeRunner::eval(const Mod &p, const int64_t *points, size_t count,
                          int64_t *values) {
  const std::vector<size_t> b = split_over(count, kMinPointsPerThread, widths_);
  const size_t n = (size_t)nvars_;
  for (size_t r = 1; r < widths_.size(); r++) {
    if (b[r + 1] == b[r]) continue;
    std::vector<int64_t> w = {kPoints, p.m(), nvars_,
                              (int64_t)(b[r + 1] - b[r])};
    w.insert(w.end(), points + b[r] * n, points + b[r + 1] * n);
    send_words(w, (int)r);
  }
  std::exception_ptr error;
  try {
    local_.eval(p, points, b[1], values);
  } catch (...) {
    error = std::current_exception();
  }
  gather(b, values, error);
}

void serve_probes(const BlackBox *box, int jobs) {
  std::unique_ptr<ThreadProbeRunner> runner;
  if (box) runner.reset(new ThreadProbeRunner(*box, jobs));
  for (;;) {
    const std::vector<int64_t> w = receive_words(0, kTagWork);
    if (w.empty() || w[0] == kStop) return;
    std::vector<int64_t> values;
    try {
      values = answer(box, runner.get(), w);
    } catch (const Error &e) {
      send_error(e.status(), e.message());
      continue;
    } catch (const std::bad_alloc &) {
      send_error(kExitFailure, "out of memory");
      continue;
    } catch (const std::exception &e) {
      send_error(kExitFailure, e.what());
      continue;
    }
    MPI_Send(values.data(), (int)values.size(), MPI_INT64_T, 0, kTagValues,
             MPI_COMM_WORLD);
  }
}

void stop_workers(int ranks) {
  const std::vector<int64_t> w = {kStop};
  for (int r = 1; r < ranks; r++) send_words(w, r);
}

}  // namespace si
