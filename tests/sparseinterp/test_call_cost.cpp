// The batches asked of a callback (CallCost), on made-up call costs: a
// stream of the pipeline's requests served as the callback box serves
// them, every call "timed" by the cost model, so nothing here depends on
// the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "call_cost.h"

using namespace si;

namespace {

// The requests of one run's probes: 16 at a time up to 128, then an eighth
// more each time, until `total`, then 8 to confirm (as find_recurrence).
std::vector<int64_t> pipeline_requests(int64_t total) {
  std::vector<int64_t> r;
  for (int64_t n = 16, had = 0; had < total;
       n += std::max<int64_t>(16, n / 8)) {
    r.push_back(n - had);
    had = n;
  }
  r.push_back(8);
  return r;
}

struct Served {
  int64_t calls = 0, points = 0, needed = 0;
  bool ok = true;       // no call fewer than its request or past the most
  bool twofold = true;  // none past twice the largest before it
};

// Serves the requests from one stream: a call when the probes ahead run
// out, of cost.batch(outstanding) points (at most kCallbackBatch), which
// costs overhead + per_point each.
Served serve(CallCost &cost, double overhead, double per_point,
             const std::vector<int64_t> &requests) {
  Served s;
  int64_t ahead = 0, largest = 0;
  for (int64_t r : requests) {
    s.needed += r;
    while (r > 0) {
      if (ahead == 0) {
        const int64_t b = cost.batch(r);
        const int64_t k = std::min(b, kCallbackBatch);
        // Never fewer than the request, never past kCallbackBatch unless
        // the request is, never past twice the largest call before.
        if (b < r || (b > kCallbackBatch && b > r)) s.ok = false;
        if (largest > 0 && b > std::max(r, 2 * largest)) s.twofold = false;
        largest = std::max(largest, k);
        cost.add(k, overhead + per_point * (double)k);
        s.calls++;
        s.points += k;
        ahead = k;
      }
      const int64_t take = std::min(r, ahead);
      ahead -= take;
      r -= take;
    }
  }
  return s;
}

struct Case {
  const char *name;
  double overhead, per_point;  // seconds
  int64_t total;               // probes the run needs, about
  double most_calls;           // at most this share of the requests
  int64_t most_unused;         // probes asked for and never used
};

TEST(CallCost, BatchesFollowTheOverheadAgainstThePoints) {
  const Case cases[] = {
      // A numpy function: about 140 points cost one call, so the calls
      // are fewer while the requests are shorter than that.
      {"interpreter", 1e-3, 7e-6, 3400, 0.6, 143},
      // Nothing but the call: batches double up to the most.
      {"overhead only", 1e-3, 0, 3400, 0.25, kCallbackBatch},
      // A compiled callback: a call costs about a point.
      {"compiled", 1e-7, 1e-7, 3400, 1.0, 16},
      // Slow points: the requests as they are, after the doubled one.
      {"slow points", 1e-6, 1e-2, 3400, 1.0, 16},
      {"no overhead", 0, 1e-6, 3400, 1.0, 16},
      // Fewer probes than the first batches.
      {"few terms", 1e-3, 7e-6, 20, 1.0, 143},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int64_t> req = pipeline_requests(c.total);
    CallCost cost;
    const Served s = serve(cost, c.overhead, c.per_point, req);
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.twofold);
    EXPECT_GE(s.points, s.needed);
    EXPECT_LE(s.points - s.needed, c.most_unused);
    EXPECT_LE((double)s.calls, c.most_calls * (double)req.size() + 1)
        << s.calls << " calls for " << req.size() << " requests";
  }
}

TEST(CallCost, CheapPointsGetFarFewerCallsThanRequests) {
  // A millisecond a call, 10 ns a point.
  const std::vector<int64_t> req = pipeline_requests(3400);
  CallCost cost;
  const Served s = serve(cost, 1e-3, 1e-8, req);
  EXPECT_LE(s.calls * 4, (int64_t)req.size());
  // The next stream (another prime) starts from what was learnt.
  EXPECT_EQ(cost.batch(16), kCallbackBatch);
}

TEST(CallCost, TheNextStreamStartsFromTheCosts) {
  CallCost cost;
  serve(cost, 1e-3, 7e-6, pipeline_requests(3400));
  // Its first call already carries about 140 points past the request.
  const int64_t first = cost.batch(16);
  EXPECT_GE(first, 16 + 130);
  EXPECT_LE(first, 16 + 143);
}

TEST(CallCost, SlowPointsGetTheirRequests) {
  CallCost cost;
  serve(cost, 1e-6, 1e-2, pipeline_requests(400));
  for (int64_t r : {1, 16, 100, 4096, 5000}) EXPECT_EQ(cost.batch(r), r);
}

TEST(CallCost, UntimedAndOneSize) {
  CallCost cost;
  EXPECT_EQ(cost.batch(16), 16);  // nothing timed
  cost.add(16, 1e-3);             // the first call: warming up, not kept
  EXPECT_EQ(cost.batch(16), 16);
  cost.add(16, 1e-3);
  // One size timed: twice the request, to see a second size.
  EXPECT_EQ(cost.batch(16), 32);
  EXPECT_EQ(cost.batch(4000), 4016);
  EXPECT_EQ(cost.batch(4090), kCallbackBatch);
  EXPECT_EQ(cost.batch(5000), 5000);
  cost.add(0, 1.0);  // no points: ignored
  EXPECT_EQ(cost.batch(16), 32);
}

TEST(CallCost, OneSlowCallDoesNotInflateTheBatch) {
  // Calls of 1 ms + 10 us a point, one of them delayed by 50 ms (a page
  // fault storm, another process): the median secant ignores it.
  CallCost cost;
  const int64_t sizes[] = {16, 16, 32, 64, 128, 128, 100};
  for (int64_t k : sizes) cost.add(k, 1e-3 + 1e-5 * (double)k);
  const int64_t steady = cost.batch(16);
  cost.add(120, 1e-3 + 1e-5 * 120 + 50e-3);
  EXPECT_EQ(cost.batch(16), steady);
  EXPECT_NEAR((double)steady, 16 + 100, 2);
}

TEST(CallCost, SharedByThreads) {
  // Several streams of one box at once: the same model, no torn state
  // (a stream may grow past twice its own largest call: the others' count).
  CallCost cost;
  std::vector<std::thread> pool;
  std::vector<Served> got(4);
  for (int t = 0; t < 4; t++)
    pool.emplace_back([&, t] {
      got[(size_t)t] = serve(cost, 1e-3, 7e-6, pipeline_requests(2000));
    });
  for (std::thread &t : pool) t.join();
  for (const Served &s : got) {
    EXPECT_TRUE(s.ok);
    EXPECT_GE(s.points, s.needed);
  }
  const int64_t b = cost.batch(16);
  EXPECT_GE(b, 16 + 100);
  EXPECT_LE(b, 16 + 143);
}

}  // namespace
