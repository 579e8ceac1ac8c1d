// The one exception type of the application: a one-line reason and the exit
// status it leads to (1 when interpolation fails, 2 for bad input).
#ifndef SPARSEINTERP_ERROR_H
#define SPARSEINTERP_ERROR_H

#include <exception>
#include <string>

namespace si {

enum { kExitFailure = 1, kExitUsage = 2 };

class Error : public std::exception {
 public:
  Error(int status, std::string msg) : msg_(std::move(msg)), status_(status) {}
  int status() const { return status_; }
  // The whole reason, NUL bytes from the input included (what() would stop
  // at the first).
  const std::string &message() const { return msg_; }
  const char *what() const noexcept override { return msg_.c_str(); }

 private:
  std::string msg_;
  int status_;
};

inline Error input_error(const std::string &msg) {
  return Error(kExitUsage, msg);
}
inline Error failure(const std::string &msg) {
  return Error(kExitFailure, msg);
}

// A failure of the black box itself (a callback's or a program's wrong
// answer) rather than of the interpolation: the library's C interface
// reports it under a status of its own; for the program it is a failure.
class BoxFailure : public Error {
 public:
  explicit BoxFailure(const std::string &msg) : Error(kExitFailure, msg) {}
};
inline BoxFailure box_failure(const std::string &msg) {
  return BoxFailure(msg);
}

// Text fit for a terminal: control bytes (NUL, escape, C1 controls, DEL)
// and bytes that are not UTF-8 become \xNN, so that bytes echoed from the
// user's input can neither drive the terminal nor cut a message short.
std::string printable(const std::string &s);

}  // namespace si

#endif
