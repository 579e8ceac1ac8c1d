// The threads of the probes: contiguous pieces, each on its own stream.
#include "probe_runner.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <thread>

namespace si {

bool same_sequence(const ProbeSequence &a, const ProbeSequence &b) {
  return a.p.m() == b.p.m() && a.k0 == b.k0 && a.alpha == b.alpha &&
         a.scale == b.scale;
}

int threads_for(size_t count, size_t min_each, int width) {
  const size_t most =
      std::max<size_t>(1, count / std::max<size_t>(1, min_each));
  return (int)std::min<size_t>((size_t)std::max(1, width), most);
}

std::vector<size_t> split_over(size_t count, size_t min_each,
                               const std::vector<int> &weights) {
  int total = 0;
  for (int w : weights) total += std::max(0, w);
  int left = threads_for(count, min_each, total);
  const int used = left;
  std::vector<size_t> bounds(1, 0);
  int before = 0;  // threads given to the earlier pieces
  for (int w : weights) {
    const int mine = std::min(std::max(0, w), left);
    left -= mine;
    before += mine;
    // Cumulative rounding: the pieces cover [0, count) exactly.
    bounds.push_back(
        (size_t)((unsigned __int128)count * (unsigned)before / (unsigned)used));
  }
  return bounds;
}

void run_pieces(size_t count, size_t min_each, int threads,
                const std::function<void(int, size_t, size_t)> &fn) {
  const std::vector<size_t> b =
      split_over(count, min_each, std::vector<int>((size_t)threads, 1));
  int pieces = 0;
  while (pieces < threads && b[(size_t)pieces + 1] > b[(size_t)pieces])
    pieces++;
  if (pieces <= 1) {
    fn(0, 0, count);
    return;
  }
  std::vector<std::exception_ptr> errors((size_t)pieces);
  auto piece = [&](int i) {
    try {
      fn(i, b[(size_t)i], b[(size_t)i + 1]);
    } catch (...) {
      errors[(size_t)i] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve((size_t)pieces - 1);
  try {
    for (int i = 1; i < pieces; i++) pool.emplace_back(piece, i);
  } catch (...) {
    // No thread to be had: the pieces not started run here.
    for (int i = 1 + (int)pool.size(); i < pieces; i++) piece(i);
  }
  piece(0);
  for (std::thread &t : pool) t.join();
  for (const std::exception_ptr &e : errors)
    if (e) std::rethrow_exception(e);
}

namespace {
void next_all(ProbeStream &s, int64_t *out, size_t count) {
  while (count > 0) {
    const int k = (int)std::min<size_t>(count, INT_MAX / 2);
    s.next(out, k);
    out += k;
    count -= (size_t)k;
  }
}
}  // namespace

namespace {
double now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Starting a thread and handing it work, about.
constexpr double kThreadStart = 50e-6;
}  // namespace

size_t ThreadProbeRunner::min_probes_per_thread() const {
  if (probe_cost_ <= 0) return kMinProbesPerThread;
  const double m = std::ceil(4 * (kThreadStart + stream_cost_) / probe_cost_);
  return m < 1 ? 1 : m > 1e9 ? (size_t)1e9 : (size_t)m;
}

void ThreadProbeRunner::fill(const ProbeSequence &seq, int64_t first,
                             int64_t *values, size_t count) {
  if (count == 0) return;
  if (!same_sequence(seq, seq_)) {
    streams_.clear();
    seq_ = seq;
  }
  if (probe_cost_ <= 0 && jobs_ > 1 && count > 1 && streams_.empty()) {
    // Nothing timed yet: one probe on its own times the box, and the rest
    // is split by what it cost, its stream going on with the first piece.
    const int64_t *scale = seq.scale.empty() ? nullptr : seq.scale.data();
    const double t0 = now();
    std::unique_ptr<ProbeStream> s =
        box_.scaled_probes(seq.alpha.data(), scale, seq.k0 + first, seq.p);
    const double t1 = now();
    s->next(values, 1);
    stream_cost_ = t1 - t0;
    probe_cost_ = std::max(now() - t1, 1e-9);
    streams_.emplace_back(first + 1, std::move(s));
    fill(seq, first + 1, values + 1, count - 1);
    return;
  }
  const size_t min_each = min_probes_per_thread();
  const int threads = threads_for(count, min_each, jobs_);
  const std::vector<size_t> b =
      split_over(count, min_each, std::vector<int>((size_t)threads, 1));
  // Each piece takes the stream that stopped where it starts, if any; the
  // others are dropped before any new one is made, so that at most `jobs`
  // live at once.
  std::vector<std::unique_ptr<ProbeStream>> mine((size_t)threads);
  for (int i = 0; i < threads; i++)
    for (auto &s : streams_)
      if (s.second && s.first == first + (int64_t)b[(size_t)i])
        mine[(size_t)i] = std::move(s.second);
  streams_.clear();
  const int64_t *scale = seq.scale.empty() ? nullptr : seq.scale.data();
  // Each piece's time to make its stream (-1: none made) and to probe.
  std::vector<double> made((size_t)threads, -1), probed((size_t)threads, 0);
  run_pieces(count, min_each, threads, [&](int i, size_t begin, size_t end) {
    std::unique_ptr<ProbeStream> &s = mine[(size_t)i];
    double t = now();
    if (!s) {
      s = box_.scaled_probes(seq.alpha.data(), scale,
                             seq.k0 + first + (int64_t)begin, seq.p);
      const double t1 = now();
      made[(size_t)i] = t1 - t;
      t = t1;
    }
    next_all(*s, values + begin, end - begin);
    probed[(size_t)i] = now() - t;
  });
  // The costs of this request, for the split of the next: the cheapest
  // stream made, as the first ones of a run also pay for warming up.
  double probe_time = 0, make_time = -1;
  for (int i = 0; i < threads; i++) {
    probe_time += probed[(size_t)i];
    const double m = made[(size_t)i];
    if (m >= 0 && (make_time < 0 || m < make_time)) make_time = m;
  }
  probe_cost_ = probe_time / (double)count;
  if (make_time >= 0) stream_cost_ = make_time;
  for (int i = 0; i < threads; i++)
    if (mine[(size_t)i])
      streams_.emplace_back(first + (int64_t)b[(size_t)i + 1],
                            std::move(mine[(size_t)i]));
}

void ThreadProbeRunner::eval(const Mod &p, const int64_t *points, size_t count,
                             int64_t *values) {
  const size_t n = (size_t)box_.nvars();
  run_pieces(count, kMinPointsPerThread,
             threads_for(count, kMinPointsPerThread, jobs_),
             [&](int, size_t begin, size_t end) {
               std::unique_ptr<Evaluator> ev = box_.evaluator(p);
               for (size_t i = begin; i < end; i++)
                 values[i] = ev->eval(points + i * n);
             });
}

}  // namespace si
