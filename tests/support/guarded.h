// Arrays that end (or begin) exactly at an inaccessible page, so that a read
// or write one word past the stated size faults at once instead of passing.
#ifndef ZP_TEST_GUARDED_H
#define ZP_TEST_GUARDED_H

#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace zptest {

// n words of int64_t whose last word is followed by a PROT_NONE page.  With
// `before` the guard page precedes word 0 instead.  Words start filled with
// `fill`.  Not copyable.
class Guarded {
 public:
  explicit Guarded(size_t n, bool before = false, int64_t fill = 0) : n_(n) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t bytes = n * sizeof(int64_t);
    size_t data_pages = (bytes + page - 1) / page;
    if (data_pages == 0) data_pages = 1;
    total_ = (data_pages + 1) * page;
    void *m = mmap(nullptr, total_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) abort();
    base_ = static_cast<char *>(m);
    if (before) {
      mprotect(base_, page, PROT_NONE);
      data_ = reinterpret_cast<int64_t *>(base_ + page);
    } else {
      mprotect(base_ + data_pages * page, page, PROT_NONE);
      data_ = reinterpret_cast<int64_t *>(base_ + data_pages * page - bytes);
    }
    for (size_t i = 0; i < n; i++) data_[i] = fill;
  }
  ~Guarded() { munmap(base_, total_); }
  Guarded(const Guarded &) = delete;
  Guarded &operator=(const Guarded &) = delete;

  int64_t *data() { return data_; }
  int64_t &operator[](size_t i) { return data_[i]; }
  size_t size() const { return n_; }

 private:
  size_t n_, total_;
  char *base_;
  int64_t *data_;
};

}  // namespace zptest

#endif
