// The zero-divide trap and the library's exported data objects.
#include "internal/trap.h"

#include <signal.h>

#include "zpoly64.h"

UINT64 CNTR = 0;
int __int128zero = 0;
int __int128junk = 0;

// Fails to compile unless UINT64 is exactly eight bytes.
char assert_UINT64_size[sizeof(UINT64) == 8 ? 1 : -1];

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZP_SANITIZED 1
#endif
#endif
#ifndef ZP_SANITIZED
#define ZP_SANITIZED 0
#endif

namespace zp {

void zero_divide_trap() {
  // A volatile read: the divisor is whatever the program holds right now,
  // and the compiler may assume nothing about it.
  int divisor = *static_cast<volatile int *>(&__int128zero);
#if ZP_SANITIZED
  // The sanitizer runtimes catch SIGFPE and turn it into an ordinary exit;
  // the trap's outcome is the signal itself, so restore the default action.
  if (divisor == 0) signal(SIGFPE, SIG_DFL);
#endif
  // The division is written in assembly so that it is really executed: the
  // compiler cannot treat it as undefined behaviour and delete it, and
  // UBSan's divide-by-zero check (which would report and exit instead of
  // faulting) does not see it.
  int quotient;
  __asm__ volatile("cltd\n\tidivl %2"
                   : "=a"(quotient)
                   : "0"(128), "r"(divisor)
                   : "edx", "cc");
  // Threads may trap at once: a relaxed atomic store is no data race, and
  // the object stays a plain int for the programs that read it.
  __atomic_store_n(&__int128junk, quotient, __ATOMIC_RELAXED);
}

}  // namespace zp
