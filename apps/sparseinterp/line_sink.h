// An ostream whose lines go to a C callback and/or a FILE*: the log of a run
// started through the library's C interface.
#ifndef SPARSEINTERP_LINE_SINK_H
#define SPARSEINTERP_LINE_SINK_H

#include <stdio.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace si {

using LineFn = void (*)(void *ctx, const char *line);

class LineBuf : public std::streambuf {
 public:
  LineBuf(LineFn fn, void *ctx, FILE *file) : fn_(fn), ctx_(ctx), file_(file) {}
  ~LineBuf() override { flush_line(); }
  void flush_line() {
    if (line_.empty()) return;
    if (fn_) fn_(ctx_, line_.c_str());
    if (file_) {
      fputs(line_.c_str(), file_);
      fputc('\n', file_);
      fflush(file_);
    }
    line_.clear();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    if (c == '\n')
      flush_line();
    else if (c != '\r')  // the in-place progress is off: no carriage returns
      line_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  LineFn fn_;
  void *ctx_;
  FILE *file_;
  std::string line_;
};

}  // namespace si

#endif
