// polmul64s_scr against the classical polmul64s and FLINT's _nmod_poly_mul
// on the same random operands, timed in one process: degree 8 .. 10^6 at
// p = 2^63 - 25 and at the largest prime below 2^50.  Prints one table of
// medians and the ratios scr / classical and scr / FLINT (each pair timed
// in alternation, the median of the rounds' ratios), and the same for
// polsqr64s_scr against polsqr64s and FLINT's product of the operand by
// itself (which FLINT computes as a square).  Built against
// Debian's FLINT 2.9 as bench_fast_mul, and against the FLINT of
// ZPOLY64_FLINT_ROOT (FLINT 3.x) as bench_fast_mul_flint3 when that is set.
// The classical product is skipped above degree 10^5 (minutes per call).
// A second table times the transform product with each kernel this
// processor has forced, against the portable kernel and FLINT.
// Pin it: taskset -c 12,13 build/release/bench/bench_fast_mul; with
// --crossover it prints instead the table that chose the crossovers, and
// --crossover NAME (portable, avx2, avx512ifma) the same with that kernel.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "batch_timing.h"
#include "fast/karatsuba.h"
#include "fast/kernel_choice.h"
#include "fast/ntt_portable.h"
#include "fast/transform_product.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#if __FLINT_VERSION >= 3
#include <flint/nmod.h>  // nmod_init moved here in FLINT 3
#endif
#endif

namespace {

typedef std::vector<int64_t> Poly;

using zptest::P50;  // 2^50 - 27, the largest prime below 2^50
using zptest::P63;  // 2^63 - 25

uint64_t rng_state = 0x243F6A8885A308D3ull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(int d, int64_t p) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (int64_t)(next_word() % (uint64_t)p);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

// The crossover table: the classical routine against the transform called
// directly (the exported routines would switch), balanced operands, with
// the given kernel (the process's own by default).
void crossover_table(const zp::fast::TransformKernel &kernel) {
  using namespace zp::fast;
  printf("\ncrossover: classical against the transform (%s kernel)\n",
         kernel.name);
  printf("%8s %5s %11s %11s %11s %11s %11s %11s\n", "degree", "bits",
         "mul_clas_us", "mul_kara_us", "mul_ntt_us", "sqr_clas_us",
         "sqr_kara_us", "sqr_ntt_us");
  for (int bits : {63, 50}) {
    int64_t p = bits == 63 ? P63 : P50;
    for (int d : {48,   64,   80,   96,   112,  128,  160,  192, 224,
                  256,  384,  448,  512,  576,  640,  704,  768, 896,
                  1024, 1280, 1536, 1792, 2048, 2560, 3072, 4096}) {
      Poly a = random_poly(d, p), b = random_poly(d, p);
      Poly c(2 * (size_t)d + 1);
      int r = primes_needed(d + 1, (uint64_t)p);
      std::vector<uint64_t> W(
          (size_t)transform_mul_itch(2 * (int64_t)d + 1, r, false));
      auto mc = [&] {
        benchmark::DoNotOptimize(
            polmul64s(a.data(), b.data(), c.data(), d, d, p));
      };
      auto mt = [&] {
        transform_mul(a.data(), b.data(), c.data(), d, d, (uint64_t)p, W.data(),
                      r, kernel);
        benchmark::ClobberMemory();
      };
      std::vector<int64_t> K((size_t)karatsuba_mul_itch(d + 1, d + 1));
      auto mk = [&] {
        karatsuba_mul(a.data(), b.data(), c.data(), d + 1, d + 1, p, K.data());
        benchmark::ClobberMemory();
      };
      auto sk = [&] {
        karatsuba_mul(a.data(), nullptr, c.data(), d + 1, d + 1, p, K.data());
        benchmark::ClobberMemory();
      };
      auto sc = [&] {
        benchmark::DoNotOptimize(polsqr64s(a.data(), c.data(), d, p));
      };
      auto st = [&] {
        transform_mul(a.data(), nullptr, c.data(), d, d, (uint64_t)p, W.data(),
                      r, kernel);
        benchmark::ClobberMemory();
      };
      printf("%8d %5d %11.1f %11.1f %11.1f %11.1f %11.1f %11.1f\n", d, bits,
             zpbench::time_us(mc, 5), zpbench::time_us(mk, 5),
             zpbench::time_us(mt, 5), zpbench::time_us(sc, 5),
             zpbench::time_us(sk, 5), zpbench::time_us(st, 5));
      fflush(stdout);
    }
  }
}

// The transform product with each kernel forced, as ratios to the portable
// kernel and to FLINT on the same operands.
void kernel_table() {
  using namespace zp::fast;
  struct Forced {
    const TransformKernel *kernel;
    bool available;
  };
  const Forced kernels[] = {{&kPortableKernel, true},
                            {&kIfmaKernel, zp::have_avx512ifma()},
                            {&kAvx2Kernel, zp::have_avx2_fma()}};
  printf("\nkernels: the transform product with each kernel forced\n");
  printf("%8s %5s %12s %12s %12s %10s %10s\n", "degree", "bits", "kernel",
         "kernel_us", "flint_us", "k/portable", "k/flint");
  for (int bits : {63, 50}) {
    int64_t p = bits == 63 ? P63 : P50;
    for (int d : {1000, 10000, 100000, 1000000}) {
      Poly a = random_poly(d, p), b = random_poly(d, p);
      Poly c(2 * (size_t)d + 1), f(c.size()), ref(c.size());
      int r = primes_needed(d + 1, (uint64_t)p);
      std::vector<uint64_t> W(
          (size_t)transform_mul_itch(2 * (int64_t)d + 1, r, false));
      int reps = 9;
#ifdef ZP_HAVE_FLINT
      nmod_t mod;
      nmod_init(&mod, (ulong)p);
#endif
      double portable = -1;
      for (const Forced &k : kernels) {
        if (!k.available) {
          printf("%8d %5d %12s %12s\n", d, bits, k.kernel->name, "absent");
          continue;
        }
        auto run = [&] {
          transform_mul(a.data(), b.data(), c.data(), d, d, (uint64_t)p,
                        W.data(), r, *k.kernel);
          benchmark::ClobberMemory();
        };
        // Each kernel in alternation with FLINT (time_pair_us).
        double us, fl = -1, ratio = -1;
#ifdef ZP_HAVE_FLINT
        const zpbench::PairTiming pt = zpbench::time_pair_us(
            run,
            [&] {
              _nmod_poly_mul((ulong *)f.data(), (const ulong *)a.data(), d + 1,
                             (const ulong *)b.data(), d + 1, mod);
              benchmark::ClobberMemory();
            },
            reps);
        us = pt.a_us;
        fl = pt.b_us;
        ratio = pt.ratio;
#else
        us = zpbench::time_us(run, reps);
#endif
        if (k.kernel == &kPortableKernel) {
          portable = us;
          ref = c;
        } else if (c != ref) {
          printf("degree %d: %s differs from the portable kernel\n", d,
                 k.kernel->name);
        }
        char ff[32] = "-", rf[32] = "-";
        if (fl > 0) {
          snprintf(ff, sizeof ff, "%.1f", fl);
          snprintf(rf, sizeof rf, "%.2f", ratio);
        }
        printf("%8d %5d %12s %12.1f %12s %10.2f %10s\n", d, bits,
               k.kernel->name, us, ff, us / portable, rf);
        fflush(stdout);
      }
    }
  }
}

// One table: polmul64s_scr (or polsqr64s_scr) against the classical
// routine (skipped above degree 10^5) and FLINT, medians in microseconds.
void product_table(bool square) {
  printf("\n%s: %s against %s and FLINT's _nmod_poly_mul%s\n",
         square ? "squares" : "products",
         square ? "polsqr64s_scr" : "polmul64s_scr",
         square ? "polsqr64s" : "polmul64s",
         square ? " of the operand by itself (FLINT's square)" : "");
  printf("%8s %5s %12s %12s %12s %10s %10s %8s\n", "degree", "bits", "scr_us",
         "classic_us", "flint_us", "scr/clas", "scr/flint", "W/coef");
  const int degrees[] = {8, 16, 32, 100, 1000, 10000, 100000, 1000000};
  for (int bits : {63, 50}) {
    int64_t p = bits == 63 ? P63 : P50;
    for (int d : degrees) {
      Poly a = random_poly(d, p), b = random_poly(d, p);
      Poly c(2 * (size_t)d + 1), k(c.size()), f(c.size());
      std::vector<int64_t> W(
          (size_t)(square ? polsqr64s_itch(d) : polmul64s_itch(d, d)));
      const int64_t *B = square ? a.data() : b.data();
      int reps = d <= 32 ? 51 : 9;
      auto run_scr = [&] {
        benchmark::DoNotOptimize(
            square ? polsqr64s_scr(a.data(), c.data(), d, p, W.data())
                   : polmul64s_scr(a.data(), B, c.data(), d, d, p, W.data()));
        benchmark::ClobberMemory();
      };
      // Against FLINT the two are timed in alternation (time_pair_us): the
      // ratio is the median of the rounds'.
      double scr = -1, fl = -1, ratio = -1;
#ifdef ZP_HAVE_FLINT
      nmod_t mod;
      nmod_init(&mod, (ulong)p);
      const zpbench::PairTiming pt = zpbench::time_pair_us(
          run_scr,
          [&] {
            _nmod_poly_mul((ulong *)f.data(), (const ulong *)a.data(), d + 1,
                           (const ulong *)B, d + 1, mod);
            benchmark::ClobberMemory();
          },
          reps);
      scr = pt.a_us;
      fl = pt.b_us;
      ratio = pt.ratio;
      if (f != c) printf("degree %d: results differ from FLINT\n", d);
#else
      scr = zpbench::time_us(run_scr, reps);
#endif
      double clas = -1, clas_ratio = -1;
      auto run_clas = [&] {
        benchmark::DoNotOptimize(
            square ? polsqr64s(a.data(), k.data(), d, p)
                   : polmul64s(a.data(), B, k.data(), d, d, p));
        benchmark::ClobberMemory();
      };
      if (d < 100000) {
        // In alternation too below 10^5 (the ratio at the smallest degrees
        // is a target of its own); once at 10^5, minutes a call.
        const zpbench::PairTiming pc =
            zpbench::time_pair_us(run_scr, run_clas, reps);
        clas = pc.b_us;
        clas_ratio = pc.ratio;
      } else if (d == 100000) {
        clas = zpbench::time_us(run_clas, 1);
        clas_ratio = scr / clas;
      }
      if (clas > 0) {
        if (k != c)
          printf("degree %d: results differ from %s\n", d,
                 square ? "polsqr64s" : "polmul64s");
      }
      char cl[32] = "-", rc[32] = "-", ff[32] = "-", rf[32] = "-";
      if (clas > 0) {
        snprintf(cl, sizeof cl, "%.1f", clas);
        snprintf(rc, sizeof rc, "%.4f", clas_ratio);
      }
      if (fl > 0) {
        snprintf(ff, sizeof ff, "%.1f", fl);
        snprintf(rf, sizeof rf, "%.2f", ratio);
      }
      printf("%8d %5d %12.1f %12s %12s %10s %10s %8.2f\n", d, bits, scr, cl, ff,
             rc, rf, (double)W.size() / (double)c.size());
      fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], "--crossover") == 0) {
    using namespace zp::fast;
    printf("processor: %s\n", zpbench::processor_name().c_str());
    const TransformKernel *kernel = &transform_kernel();
    if (argc > 2) {
      // A kernel by name, for the crossovers of a processor without the
      // better ones.
      const struct {
        const TransformKernel *kernel;
        bool available;
      } named[] = {{&kPortableKernel, true},
                   {&kIfmaKernel, zp::have_avx512ifma()},
                   {&kAvx2Kernel, zp::have_avx2_fma()}};
      kernel = nullptr;
      for (const auto &k : named)
        if (k.available && strcmp(argv[2], k.kernel->name) == 0)
          kernel = k.kernel;
      if (!kernel) {
        fprintf(stderr, "no kernel %s on this processor\n", argv[2]);
        return 1;
      }
    }
    crossover_table(*kernel);
    return 0;
  }
  printf("processor: %s\n", zpbench::processor_name().c_str());
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s _nmod_poly_mul\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  printf("transform kernel of polmul64s_scr: %s\n",
         zp::fast::transform_kernel().name);
  product_table(false);
  product_table(true);
  kernel_table();
  return 0;
}
