// Standard descriptors at start and standard output at exit.
#include "streams.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "error.h"

namespace si {

bool open_standard_descriptors() {
  bool stdout_open = true;
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) stdout_open = false;
    // The lowest free descriptor is fd itself: the ones below are open.
    int got = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (got != fd && got >= 0) close(got);
  }
  return stdout_open;
}

int close_standard_output(int status, std::ostream &err) {
  errno = 0;
  std::cout.flush();
  bool ok = (bool)std::cout && fflush(stdout) == 0 && !ferror(stdout);
  int e = errno;
  // Close the descriptor itself (the stream stays open, empty, for the
  // library's exit-time flush), so that errors reported only at close, as
  // on some network file systems, are seen too.
  if (ok && close(1) != 0) {
    ok = false;
    e = errno;
  }
  if (ok || status != 0) return status;  // a failure has its reason already
  err << "sparseinterp: cannot write to standard output"
      << (e ? std::string(": ") + std::strerror(e) : std::string()) << "\n";
  return status ? status : kExitFailure;
}

}  // namespace si
