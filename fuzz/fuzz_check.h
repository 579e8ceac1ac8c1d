// What every fuzz target checks with: arrays of exactly the stated size on
// the heap, so that AddressSanitizer flags a single word read or written past
// it, and the check that turns a wrong result into a crash libFuzzer reports.
// The references the results are compared with live in tests/support.
#ifndef ZP_FUZZ_CHECK_H
#define ZP_FUZZ_CHECK_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#define FUZZ_CHECK(cond)                                                  \
  do {                                                                    \
    if (!(cond)) {                                                        \
      fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, \
              __LINE__);                                                  \
      abort();                                                            \
    }                                                                     \
  } while (0)

// A wrong result, named.
#define FUZZ_FAIL(what)                                                \
  do {                                                                 \
    fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, \
            __LINE__);                                                 \
    abort();                                                           \
  } while (0)

namespace zpfuzz {

// n words on the heap, exactly: AddressSanitizer's redzones sit directly
// before word 0 and after word n - 1 (n = 0 gives a region with no word).
class Arr {
 public:
  explicit Arr(long n) : n_(n > 0 ? (size_t)n : 0) {
    p_ = static_cast<int64_t *>(malloc(n_ * sizeof(int64_t)));
    if (!p_) abort();
  }
  Arr(long n, const std::vector<int64_t> &init) : Arr(n) {
    for (size_t i = 0; i < n_ && i < init.size(); i++) p_[i] = init[i];
  }
  ~Arr() { free(p_); }
  Arr(const Arr &) = delete;
  Arr &operator=(const Arr &) = delete;
  int64_t *p() { return p_; }
  int64_t &operator[](size_t i) { return p_[i]; }
  size_t size() const { return n_; }
  std::vector<int64_t> vec(long n) const {
    return std::vector<int64_t>(p_, p_ + (n > 0 ? n : 0));
  }

 private:
  size_t n_;
  int64_t *p_;
};

}  // namespace zpfuzz

#endif
