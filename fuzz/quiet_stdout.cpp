// libFuzzer's start-up hook, linked into every target.  Some routines print
// progress or failure lines; they would bury libFuzzer's own output, so
// standard output goes to /dev/null before the first input.
#include <stdio.h>
#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}
