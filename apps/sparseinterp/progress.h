// Progress lines for long steps: at most one a second, on the log only
// (standard error), each with the wall time since the run began.
#ifndef SPARSEINTERP_PROGRESS_H
#define SPARSEINTERP_PROGRESS_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace si {

class Progress {
 public:
  // No log: every call is a no-op.
  explicit Progress(std::ostream *log, std::chrono::milliseconds interval =
                                           std::chrono::milliseconds(1000));
  bool enabled() const { return log_ != nullptr; }
  std::chrono::milliseconds interval() const { return interval_; }
  // Writes "sparseinterp: <what>, <seconds> s elapsed" when at least
  // interval() has passed since the run began or the last such line.
  // Thread-safe.
  void tick(const std::string &what);

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream *log_;
  std::chrono::milliseconds interval_;
  std::mutex mu_;
  Clock::time_point start_, last_;
};

// While it lives, a second thread ticks `what` (with the time spent in the
// step so far) about once a second: for steps that are one long library
// call, which cannot report from inside.  Does nothing for a silent
// Progress.
class Heartbeat {
 public:
  Heartbeat(Progress *progress, std::string what);
  ~Heartbeat();
  Heartbeat(const Heartbeat &) = delete;
  Heartbeat &operator=(const Heartbeat &) = delete;

 private:
  Progress *progress_;
  std::string what_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace si

#endif
