// ZP_ASSERT(cond): checks an inequality that a delayed reduction rests on.
//
// On only when ZPOLY64_ASSERT is defined (the CMake option of that name, on
// in the debug, sanitize and fuzz presets).  Otherwise cond sits in an
// unevaluated sizeof: it is neither run nor compiled to any instruction, yet
// still parsed, so a bound only an assertion reads leaves no unused variable.
//
// A failure writes "file:line: assertion failed: cond" to stderr and aborts.
// The core library allocates nothing and takes no locks, not even here: the
// message goes out through write(2) in three pieces, not through stdio.
#ifndef ZPOLY64_INTERNAL_ASSERT_H
#define ZPOLY64_INTERNAL_ASSERT_H

#ifdef ZPOLY64_ASSERT

#include <stdlib.h>
#include <unistd.h>

namespace zp {

static inline void assert_write(const char *s) {
  size_t n = __builtin_strlen(s);
  while (n > 0) {
    ssize_t k = write(2, s, n);
    if (k <= 0) return;  // nowhere left to report to: abort regardless
    s += k;
    n -= (size_t)k;
  }
}

[[noreturn]] __attribute__((cold, noinline)) static inline void assert_fail(
    const char *where, const char *cond) {
  assert_write(where);
  assert_write(": assertion failed: ");
  assert_write(cond);
  assert_write("\n");
  abort();
}

}  // namespace zp

#define ZP_ASSERT_LINE_(n) #n
#define ZP_ASSERT_LINE(n) ZP_ASSERT_LINE_(n)
#define ZP_ASSERT(cond)          \
  (__builtin_expect(!!(cond), 1) \
       ? (void)0                 \
       : ::zp::assert_fail(__FILE__ ":" ZP_ASSERT_LINE(__LINE__), #cond))

#else

#define ZP_ASSERT(cond) ((void)sizeof(!(cond)))

#endif

#endif
