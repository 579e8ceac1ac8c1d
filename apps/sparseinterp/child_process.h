// A program started with pipes on its standard input and output (standard
// error is shared with ours), and the exchange with it: a block written
// while its answers are read, without deadlock, SIGPIPE or hang.
#ifndef SPARSEINTERP_CHILD_PROCESS_H
#define SPARSEINTERP_CHILD_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace si {

class ChildProcess {
 public:
  // Starts argv[0] directly (no shell), looked up in PATH when it has no
  // '/'.  Throws input_error when it cannot be started.
  explicit ChildProcess(const std::vector<std::string> &argv);
  // Closes its input and reaps it, killing it after a short grace time.
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  enum class Outcome {
    kDone,     // `take` reported all it wanted
    kEnd,      // the child closed its output first
    kTimeout,  // nothing came from the child for `timeout` seconds
  };
  // Writes data[0 .. size) to the child's input while passing whatever the
  // child writes to `take`, until `take` returns true.  The clock restarts
  // whenever the child writes something.  A child that stops reading just
  // stops getting data (its answers may still come).  Throws what `take`
  // throws.
  Outcome exchange(const char *data, size_t size,
                   const std::function<bool(const char *, size_t)> &take,
                   double timeout);
  // Bytes the child wrote that nobody asked for yet, without waiting.
  bool has_pending_output();

  void close_input();
  // Waits until the child exits, at most `grace` seconds before killing it;
  // returns how it ended ("exited with status 3", "was killed by signal 9
  // (Killed)").  Idempotent.
  std::string reap(double grace);
  void kill_and_reap() { close_input(), reap(0); }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;  // the child's standard input and output
  bool reaped_ = false;
  std::string end_;
};

// How long a child that was told to stop (its input closed) may take.
constexpr double kChildGraceSeconds = 2.0;

}  // namespace si

#endif
