// An ostream whose lines go to a C callback and/or a FILE*: the log of a run
// started through the library's C interface.
#ifndef SPARSEINTERP_LINE_SINK_H
#define SPARSEINTERP_LINE_SINK_H

#include <stdio.h>

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace si {

using LineFn = void (*)(void *ctx, const char *line);

class LineBuf : public std::streambuf {
 public:
  // Buffers given the same `shared` mutex never call out at the same time.
  LineBuf(LineFn fn, void *ctx, FILE *file, std::mutex *shared = nullptr)
      : fn_(fn), ctx_(ctx), file_(file), mu_(shared ? *shared : own_) {}
  ~LineBuf() override { flush_line(); }
  void flush_line() {
    std::lock_guard<std::mutex> lock(mu_);
    flush_locked();
  }

 protected:
  // Progress lines may come from a thread of the run (a heartbeat): each
  // write is appended whole, under the lock.
  std::streamsize xsputn(const char *s, std::streamsize n) override {
    std::lock_guard<std::mutex> lock(mu_);
    for (std::streamsize i = 0; i < n; i++) put(s[i]);
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    std::lock_guard<std::mutex> lock(mu_);
    put(traits_type::to_char_type(c));
    return c;
  }

 private:
  void put(char c) {
    if (c == '\n')
      flush_locked();
    else if (c != '\r')  // the in-place progress is off: no carriage returns
      line_ += c;
  }
  void flush_locked() {
    if (line_.empty()) return;
    if (fn_) fn_(ctx_, line_.c_str());
    if (file_) {
      fputs(line_.c_str(), file_);
      fputc('\n', file_);
      fflush(file_);
    }
    line_.clear();
  }

  LineFn fn_;
  void *ctx_;
  FILE *file_;
  std::string line_;
  std::mutex own_;
  std::mutex &mu_;
};

}  // namespace si

#endif
