// The one exception type of the application: a one-line reason and the exit
// status it leads to (1 when interpolation fails, 2 for bad input).
#ifndef SPARSEINTERP_ERROR_H
#define SPARSEINTERP_ERROR_H

#include <stdexcept>
#include <string>

namespace si {

enum { kExitFailure = 1, kExitUsage = 2 };

class Error : public std::runtime_error {
 public:
  Error(int status, const std::string &msg)
      : std::runtime_error(msg), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

inline Error input_error(const std::string &msg) {
  return Error(kExitUsage, msg);
}
inline Error failure(const std::string &msg) {
  return Error(kExitFailure, msg);
}

}  // namespace si

#endif
