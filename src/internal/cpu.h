// Run-time choice of the vector kernels.  The library is built for plain
// x86-64; the AVX2 paths are compiled per function and taken only when the
// processor (and the kernel's saved state) supports them.  The feature word
// is filled by the compiler runtime's constructor before main, so reading it
// here needs no lock and no initialisation of our own.
#ifndef ZPOLY64_INTERNAL_CPU_H
#define ZPOLY64_INTERNAL_CPU_H

namespace zp {

static inline bool have_avx2() { return __builtin_cpu_supports("avx2"); }

// AVX2 with the fused multiply-adds, which the double-precision transform
// kernel needs (the two came together in every processor so far, but are
// separate feature bits).
static inline bool have_avx2_fma() {
  return have_avx2() && __builtin_cpu_supports("fma");
}

// The 52-bit multipliers on 512-bit vectors, with the double-word
// conversions of avx512dq (the runtime also checks that the operating system
// saves the vector state).  A build with ZPOLY64_NO_AVX512 answers no, so
// that the AVX2 paths can be measured as a processor without AVX-512 takes
// them.
static inline bool have_avx512ifma() {
#ifdef ZPOLY64_NO_AVX512
  return false;
#else
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512ifma");
#endif
}

}  // namespace zp

#endif
