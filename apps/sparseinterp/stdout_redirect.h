// Standard output sent to another descriptor for the lifetime of an object:
// the library's routines print their progress and failure lines there, and
// those must never mix with a result written to standard output.
#ifndef SPARSEINTERP_STDOUT_REDIRECT_H
#define SPARSEINTERP_STDOUT_REDIRECT_H

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace si {

class StdoutRedirect {
 public:
  // fd < 0: /dev/null.  When a descriptor cannot be had, standard output is
  // left as it is.
  explicit StdoutRedirect(int fd) {
    fflush(stdout);
    saved_ = dup(1);
    if (fd < 0) fd = null_ = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && fd >= 0) dup2(fd, 1);
  }
  ~StdoutRedirect() {
    fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, 1);
      close(saved_);
    }
    if (null_ >= 0) close(null_);
  }
  StdoutRedirect(const StdoutRedirect &) = delete;
  StdoutRedirect &operator=(const StdoutRedirect &) = delete;

 private:
  int saved_ = -1, null_ = -1;
};

}  // namespace si

#endif
