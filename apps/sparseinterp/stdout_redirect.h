// Standard output sent to another descriptor for the lifetime of an object:
// the library's routines print their progress and failure lines there, and
// those must never mix with a result written to standard output.
#ifndef SPARSEINTERP_STDOUT_REDIRECT_H
#define SPARSEINTERP_STDOUT_REDIRECT_H

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <mutex>

namespace si {

// Objects on several threads at once share one redirection: the first one
// in saves standard output, the last one out restores it (a restore per
// object would race with the others and could leave standard output sent
// elsewhere for good).  While they overlap, the lines go to the first
// one's descriptor.
class StdoutRedirect {
 public:
  // fd < 0: /dev/null.  When a descriptor cannot be had, standard output is
  // left as it is.
  explicit StdoutRedirect(int fd) {
    State &st = state();
    std::lock_guard<std::mutex> lock(st.mu);
    if (st.depth++ > 0) return;
    fflush(stdout);
    st.saved = dup(1);
    st.null = -1;
    if (fd < 0) fd = st.null = open("/dev/null", O_WRONLY);
    if (st.saved >= 0 && fd >= 0) dup2(fd, 1);
  }
  ~StdoutRedirect() {
    State &st = state();
    std::lock_guard<std::mutex> lock(st.mu);
    if (--st.depth > 0) return;
    fflush(stdout);
    if (st.saved >= 0) {
      dup2(st.saved, 1);
      close(st.saved);
    }
    if (st.null >= 0) close(st.null);
    st.saved = st.null = -1;
  }
  StdoutRedirect(const StdoutRedirect &) = delete;
  StdoutRedirect &operator=(const StdoutRedirect &) = delete;

 private:
  struct State {
    std::mutex mu;
    int depth = 0, saved = -1, null = -1;
  };
  static State &state() {
    static State st;
    return st;
  }
};

}  // namespace si

#endif
