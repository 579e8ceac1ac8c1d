// Progress lines and the heartbeat thread.
#include "progress.h"

#include <cstdio>

namespace si {

// Starting last_ at start_ holds back the first line until a full interval has passed.
Progress::Progress(std::ostream *log, std::chrono::milliseconds interval)
    : log_(log), interval_(interval), start_(Clock::now()), last_(start_) {}

Progress::~Progress() { end_line(); }

void Progress::set_in_place(bool in_place) {
  std::lock_guard<std::mutex> lock(mu_);
  in_place_ = in_place;
}

void Progress::tick(const std::string &what) {
  if (!log_) return;
  std::lock_guard<std::mutex> lock(mu_);
  const Clock::time_point now = Clock::now();
  // All callers share last_, so a tick too soon after another's line is dropped, not queued: at a
  // 1000 ms interval, ticks at 1.0 s and 1.4 s print only the first.
  if (now - last_ < interval_) return;
  last_ = now;
  char secs[32];
  snprintf(secs, sizeof secs, "%.1f",
           std::chrono::duration<double>(now - start_).count());
  std::string line = "sparseinterp: " + what + ", " + secs + " s elapsed";
  // One insertion, so that a line goes out in one piece.
  if (in_place_) {
    if (line.size() > kInPlaceWidth) line.resize(kInPlaceWidth);
    *log_ << ("\r" + line + "\x1b[K");
    open_ = true;
  } else {
    *log_ << (line + "\n");
  }
  log_->flush();
}

void Progress::end_line() {
  if (!log_) return;
  std::lock_guard<std::mutex> lock(mu_);
  if (!open_) return;
  *log_ << "\n";
  log_->flush();
  open_ = false;
}

Heartbeat::Heartbeat(Progress *progress, std::string what)
    : progress_(progress), what_(std::move(what)) {
  if (!progress_ || !progress_->enabled()) return;
  thread_ = std::thread([this] {
    const auto begin = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mu_);
    // The wait yields false only when the interval runs out with stop_ unset, which calls for a
    // tick; a stop_ already set ends the loop without sleeping.
    while (
        !cv_.wait_for(lock, progress_->interval(), [this] { return stop_; })) {
      char secs[32];
      snprintf(secs, sizeof secs, "%.0f",
               std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                             begin)
                   .count());
      progress_->tick(what_ + " (" + secs + " s so far)");
    }
  });
}

Heartbeat::~Heartbeat() {
  // No thread was started for a null or silent Progress.
  if (!thread_.joinable()) return;
  {
    // Without the lock, stop_ could change between the thread's check and its sleep, losing the
    // wake-up and delaying the join by up to an interval.
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

}  // namespace si
