/* The C programs' check: prints the failed condition's place and message,
 * counts it, and goes on; main returns failures != 0. */
#ifndef ZPOLY64_TESTS_INTERP_CHECK_H
#define ZPOLY64_TESTS_INTERP_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(cond, ...)                     \
  do {                                       \
    if (!(cond)) {                           \
      printf("%s:%d: ", __FILE__, __LINE__); \
      printf(__VA_ARGS__);                   \
      printf("\n");                          \
      failures++;                            \
    }                                        \
  } while (0)

#endif
