// Progress lines for long steps: at most one a second, on the log only
// (standard error), each with the wall time since the run began.  On a
// terminal they are one line rewritten in place instead.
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
  // Ends an open line rewritten in place.
  ~Progress();
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;
  bool enabled() const { return log_ != nullptr; }
  std::chrono::milliseconds interval() const { return interval_; }
  // Each line rewrites the last one: a carriage return, the line (at most
  // kInPlaceWidth bytes, so that it never wraps) and a clear to the end of
  // the line, with no newline until end_line().  For a log on a terminal.
  void set_in_place(bool in_place);
  static constexpr size_t kInPlaceWidth = 79;
  // Writes "sparseinterp: <what>, <seconds> s elapsed" when at least
  // interval() has passed since the run began or the last such line.
  // Thread-safe.
  void tick(const std::string &what);
  // Before any other line on the log: ends a line left open in place.
  // Thread-safe; nothing when no line is open.
  void end_line();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream *log_;
  std::chrono::milliseconds interval_;
  std::mutex mu_;
  Clock::time_point start_, last_;
  bool in_place_ = false, open_ = false;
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
