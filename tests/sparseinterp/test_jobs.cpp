// Probes on several threads: the split of a request, the runner's values
// against one stream in order (with streams carried across requests and a
// failing stream), and whole runs whose output must not depend on --jobs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "blackbox.h"
#include "error.h"
#include "pipeline.h"
#include "probe_runner.h"
#include "si_test_util.h"
#include "slow_tools.h"

using namespace si;

namespace {

// ---- the split --------------------------------------------------------------

struct SplitCase {
  const char *name;
  size_t count, min_each;
  std::vector<int> weights;
  std::vector<size_t> bounds;
};

TEST(SplitOver, PiecesCoverTheRequestInOrder) {
  const SplitCase cases[] = {
      {"small_stays_on_the_first", 100, 256, {4, 4}, {0, 100, 100}},
      {"two_threads_of_the_first", 600, 256, {4, 4}, {0, 600, 600}},
      {"spills_to_the_second", 2560, 256, {4, 8}, {0, 1024, 2560}},
      {"all_threads", 1 << 16, 256, {1, 3, 2}, {0, 10922, 43690, 65536}},
      {"uneven_rounding", 1001, 1, {1, 1, 1}, {0, 333, 667, 1001}},
      {"idle_process", 5000, 256, {2, 0, 2}, {0, 2500, 2500, 5000}},
      {"empty", 0, 256, {3, 3}, {0, 0, 0}},
  };
  for (const SplitCase &c : cases)
    EXPECT_EQ(split_over(c.count, c.min_each, c.weights), c.bounds) << c.name;
}

TEST(SplitOver, ThreadsForSmallRequests) {
  EXPECT_EQ(threads_for(10, 256, 8), 1);
  EXPECT_EQ(threads_for(511, 256, 8), 1);
  EXPECT_EQ(threads_for(512, 256, 8), 2);
  EXPECT_EQ(threads_for(1 << 20, 256, 8), 8);
  EXPECT_EQ(threads_for(1 << 20, 256, 0), 1);
}

// ---- the runner against one stream
// -------------------------------------------

// A stream that waits before each probe, as an external program would.
class SlowStream : public ProbeStream {
 public:
  SlowStream(std::unique_ptr<ProbeStream> s, int wait_us)
      : s_(std::move(s)), wait_us_(wait_us) {}
  void next(int64_t *out, int count) override {
    for (int i = 0; i < count; i++) {
      std::this_thread::sleep_for(std::chrono::microseconds(wait_us_));
      s_->next(out + i, 1);
    }
  }

 private:
  std::unique_ptr<ProbeStream> s_;
  int wait_us_;
};

// Another box's probes, counting the streams made; a stream starting at or
// beyond fail_from fails, as a black box that dies part way would, and with
// wait_us each probe waits that long.
class CountingBox : public BlackBox {
 public:
  explicit CountingBox(const BlackBox &inner) : inner_(inner) {
    names_ = inner.names();
    bounds_ = inner.degree_bounds();
    terms_ = inner.term_bound();
  }
  std::string describe() const override { return inner_.describe(); }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return inner_.evaluator(p);
  }
  std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                             const int64_t *scale, int64_t k0,
                                             const Mod &p) const override {
    made++;
    if (k0 >= fail_from) throw failure("box died at k = " + std::to_string(k0));
    std::unique_ptr<ProbeStream> s = inner_.scaled_probes(alpha, scale, k0, p);
    if (wait_us) s.reset(new SlowStream(std::move(s), wait_us));
    return s;
  }
  mutable std::atomic<int> made{0};
  int64_t fail_from = INT64_MAX;
  int wait_us = 0;

 private:
  const BlackBox &inner_;
};

std::vector<int64_t> one_stream(const BlackBox &box, const ProbeSequence &seq,
                                size_t count) {
  std::vector<int64_t> v(count);
  box.scaled_probes(seq.alpha.data(),
                    seq.scale.empty() ? nullptr : seq.scale.data(), seq.k0,
                    seq.p)
      ->next(v.data(), (int)count);
  return v;
}

ProbeSequence sequence(int n, int64_t k0, bool scaled) {
  ProbeSequence s;
  s.p = Mod(kDefaultPrime);
  s.k0 = k0;
  for (int j = 0; j < n; j++) {
    s.alpha.push_back(3 + 1000003 * (int64_t)j);
    if (scaled) s.scale.push_back(17 + 31 * (int64_t)j);
  }
  return s;
}

TEST(ThreadProbeRunner, SameValuesAsOneStreamAcrossRequests) {
  auto inner = make_blackbox("expr:x^3*y - 2*y^5*z + 7*x*z^2 - 1");
  CountingBox box(*inner);
  const int jobs = 5;
  ThreadProbeRunner runner(box, jobs);
  for (bool scaled : {false, true}) {
    const ProbeSequence seq = sequence(3, 12345, scaled);
    const std::vector<int64_t> want = one_stream(*inner, seq, 6000);
    std::vector<int64_t> got(want.size(), -1);
    // Continuing requests, a short one, a jump back and a repeat.
    const std::pair<size_t, size_t> requests[] = {
        {0, 3000}, {3000, 3008}, {3008, 6000}, {100, 900}, {100, 900}};
    for (const auto &r : requests) {
      const int before = box.made;
      runner.fill(seq, (int64_t)r.first, got.data() + r.first,
                  r.second - r.first);
      EXPECT_LE(box.made - before, jobs) << r.first;
      for (size_t i = r.first; i < r.second; i++)
        ASSERT_EQ(got[i], want[i]) << "probe " << i << " scaled " << scaled;
    }
  }
  // A request that continues where the last one stopped goes on with its
  // stream: no new one for a short request.
  const ProbeSequence seq = sequence(3, 1, false);
  std::vector<int64_t> v(4000);
  runner.fill(seq, 0, v.data(), 3000);
  const int before = box.made;
  runner.fill(seq, 3000, v.data() + 3000, 8);
  EXPECT_EQ(box.made, before);
}

// Probes that take a while: once timed, even short requests are spread in
// pieces of a few probes, and still give one stream's values.
TEST(ThreadProbeRunner, SlowProbesInShortPieces) {
  auto inner = make_blackbox("expr:x^3*y - 2*y^5*z + 7*x*z^2 - 1");
  CountingBox box(*inner);
  box.wait_us = 200;
  ThreadProbeRunner runner(box, 8);
  const ProbeSequence seq = sequence(3, 77, true);
  const std::vector<int64_t> want = one_stream(*inner, seq, 300);
  std::vector<int64_t> got(want.size(), -1);
  size_t have = 0;
  for (size_t n : {16, 24, 32, 40, 64, 72, 128, 136, 300}) {
    runner.fill(seq, (int64_t)have, got.data() + have, n - have);
    have = n;
  }
  EXPECT_EQ(got, want);
  EXPECT_LT(runner.min_probes_per_thread(), kMinProbesPerThread);
}

TEST(ThreadProbeRunner, FailingStreamIsReportedAndTheRunnerRecovers) {
  auto inner = make_blackbox("det:toeplitz:4");
  CountingBox box(*inner);
  ThreadProbeRunner runner(box, 4);
  const ProbeSequence seq = sequence(4, 1, false);
  std::vector<int64_t> got(4096);
  box.fail_from = 2000;  // the last pieces fail
  try {
    runner.fill(seq, 0, got.data(), got.size());
    ADD_FAILURE() << "no error from a failing stream";
  } catch (const Error &e) {
    EXPECT_EQ(std::string(e.what()).rfind("box died at k = ", 0), 0u)
        << e.what();
  }
  box.fail_from = INT64_MAX;
  runner.fill(seq, 0, got.data(), got.size());
  EXPECT_EQ(got, one_stream(*inner, seq, got.size()));
}

TEST(ThreadProbeRunner, EvaluatesPointsInOrder) {
  auto box = make_blackbox("expr:(x + 2*y - z)^4 + x*y*z");
  const Mod p(kDefaultPrime);
  zptest::Rng rng(5);
  std::vector<int64_t> pts(3 * 500), got(500);
  for (int64_t &x : pts) x = (int64_t)rng.below((uint64_t)p.m());
  ThreadProbeRunner(*box, 7).eval(p, pts.data(), 500, got.data());
  auto ev = box->evaluator(p);
  for (size_t i = 0; i < 500; i++)
    ASSERT_EQ(got[i], ev->eval(pts.data() + 3 * i)) << i;
}

// ---- whole runs
// ---------------------------------------------------------------

struct RunCase {
  const char *name;
  std::string bb;  // empty: the terms box of `terms` random terms
  int terms;
  int64_t nprimes;
  int64_t verify;
  bool long_run;  // skipped under valgrind and the sanitizers
};

void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class SameForAnyJobs : public testing::TestWithParam<RunCase> {};

TEST_P(SameForAnyJobs, ResultAndStepsDoNotDependOnJobs) {
  const RunCase &c = GetParam();
  if (c.long_run && (ZP_UNDER_VALGRIND() || ZP_UNDER_SANITIZER))
    GTEST_SKIP() << "long under valgrind and the sanitizers";
  zptest::Rng rng(31 + (uint64_t)c.terms);
  Poly f;
  std::unique_ptr<BlackBox> box;
  if (c.bb.empty()) {
    f = sitest::random_poly(rng, 5, 200, c.terms, 90);
    box = make_terms_box(f, "terms");
  } else {
    box = make_blackbox(c.bb);
  }
  Options o = sitest::quiet_options();
  o.nprimes = c.nprimes;
  o.verify = c.verify;
  o.jobs = 1;
  const Result one = interpolate(*box, o);
  if (c.bb.empty()) {
    EXPECT_TRUE(sitest::same_poly(one.poly, f));
  }
  // Under valgrind one count besides 1: every run there takes a while.
  const std::vector<int> counts = ZP_UNDER_VALGRIND()
                                      ? std::vector<int>{5}
                                      : std::vector<int>{2, 3, 7, 8, 13};
  for (int jobs : counts) {
    o.jobs = jobs;
    const Result r = interpolate(*box, o);
    EXPECT_TRUE(sitest::same_poly(r.poly, one.poly))
        << c.name << " jobs " << jobs << ":\n"
        << format_text(r.poly);
    ASSERT_EQ(r.steps.size(), one.steps.size()) << jobs;
    for (size_t i = 0; i < r.steps.size(); i++) {
      EXPECT_EQ(r.steps[i].name, one.steps[i].name) << jobs;
      EXPECT_EQ(r.steps[i].count, one.steps[i].count) << jobs;
    }
    EXPECT_EQ(r.primes, one.primes);
  }
}

const RunCase kRuns[] = {
    {"toeplitz6", "det:toeplitz:6", 0, 1, 2, false},
    {"circulant7_many_points", "det:circulant:7", 0, 1, 300, false},
    {"expr_two_primes", "expr:(x+y+1)^45", 0, 2, 40, true},
    {"expr_three_primes", "expr:2^70*x^3*y - 3^50*y^5*z + z - 1", 0, 3, 20,
     false},
    {"expr_three_variables", "expr:(x*y - 3*z + 2)^9 - x^30", 0, 1, 2, false},
    {"terms_three_primes", "", 150, 3, 20, false},
    // 2,000 terms: 4,104 probes, every thread's piece long enough for the
    // terms box's block path.
    {"terms_long_block_path", "", 2000, 2, 5, true},
};
INSTANTIATE_TEST_SUITE_P(Runs, SameForAnyJobs, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<RunCase> &i) {
                           return std::string(i.param.name);
                         });

// A failed check says the same whatever the threads.
TEST(SameForAnyJobsFailure, VerificationFailsAlike) {
  auto box = make_blackbox("expr:x^9+y");
  Options o = sitest::quiet_options();
  o.degree = {5};
  o.verify = 100;
  std::string first;
  for (int jobs : {1, 9}) {
    o.jobs = jobs;
    try {
      interpolate(*box, o);
      ADD_FAILURE() << "a too small degree bound verified, jobs " << jobs;
    } catch (const Error &e) {
      if (first.empty()) first = e.what();
      EXPECT_EQ(first, e.what()) << jobs;
    }
  }
}

TEST(SameForAnyJobsFailure, JobsOutOfRange) {
  auto box = make_blackbox("expr:x+y");
  Options o = sitest::quiet_options();
  for (int jobs : {0, -1, kMaxJobs + 1}) {
    o.jobs = jobs;
    EXPECT_THROW(interpolate(*box, o), Error) << jobs;
  }
}

}  // namespace
