// Whether the test runs under a tool that slows it many times over:
// valgrind (ZP_UNDER_VALGRIND(), at run time) or a sanitizer
// (ZP_UNDER_SANITIZER, at compile time).  Large cases skip themselves there
// and keep to the release run.
#ifndef ZPTEST_SLOW_TOOLS_H
#define ZPTEST_SLOW_TOOLS_H

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ZP_UNDER_VALGRIND() RUNNING_ON_VALGRIND
#else
#define ZP_UNDER_VALGRIND() 0
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZP_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZP_UNDER_SANITIZER 1
#endif
#endif
#ifndef ZP_UNDER_SANITIZER
#define ZP_UNDER_SANITIZER 0
#endif

#endif
