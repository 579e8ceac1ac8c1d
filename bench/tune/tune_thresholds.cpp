// Measures, on the machine it runs on, the sizes from which the AVX2
// schoolbook kernels beat the portable ones, and prints each choice with
// the timings that made it (src/internal/thresholds.h takes the values).
//
// Each size times both kernels in alternating batches and keeps each one's
// fastest batch: other work on the machine only ever slows a batch down.
// The whole range is measured in several passes, each size keeping its
// fastest of all, so that a burst of other work spoils one pass and not
// the choice.  The crossover is the smallest size from which the vector kernel
// wins at every size measured.  Operands are random residues modulo 2^63 - 25
// with a fixed seed.  The product, square and division kernels call the dot
// product for their short sums, so they are measured with the kDotAvx2Min
// this program was built with: after changing that value, rebuild and run
// again.
//
// Usage: tune_thresholds [passes [batches]]   (default 9 passes of 21
// batches per kernel and size)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "batch_timing.h"
#include "crossover_search.h"
#include "internal/conv_avx2.h"
#include "internal/cpu.h"
#include "internal/dot_avx2.h"
#include "internal/polykernels.h"
#include "internal/schoolbook.h"
#include "internal/thresholds.h"
#include "rng.h"

namespace {

using zp::i64;
using zp::u64;
typedef std::vector<i64> Poly;

const u64 P63 = UINT64_C(9223372036854775783);  // 2^63 - 25

u64 rng_state = 0x243F6A8885A308D3ull;
u64 next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(i64 d) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (i64)(next_word() % P63);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

// The kernels, the vector ones compiled for AVX2 on their own.
__attribute__((target("avx2"))) void mul_vector(const i64 *A, const i64 *B,
                                                i64 *C, i64 dA, i64 dB) {
  zp::mul_groups_avx2(A, B, C, dA, dB, P63);
}
__attribute__((target("avx2"))) void sqr_vector(const i64 *A, i64 *B, i64 dA) {
  zp::sqr_groups_avx2(A, B, dA, P63);
}
__attribute__((target("avx2"))) void div_vector(i64 *A, const i64 *B, i64 dA,
                                                i64 dB, u64 u,
                                                const zp::FixedMul &mu) {
  zp::div_groups_avx2(A, B, dA, dB, P63, u, mu);
}
// The vector dot product without its own threshold, so that it can be
// timed below it.
__attribute__((target("avx2"))) u64 dot_vector(const i64 *X, const i64 *Y,
                                               i64 n) {
  return zp::acc_reduce(zp::dot_rev_lanes(X, Y, n, P63), P63);
}
u64 dot_portable(const i64 *X, const i64 *Y, i64 n) {
  return zp::acc_reduce(zp::dot_rev<true>(X, Y, n, P63), P63);
}

[[noreturn]] void differ(const char *what, i64 n) {
  fprintf(stderr,
          "tune_thresholds: %s kernels give different words at n=%lld\n", what,
          (long long)n);
  exit(1);
}

// Sum over n products.
void tune_dot(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly x = random_poly(n - 1), y = random_poly(n - 1);
    const i64 *Y = y.data() + n - 1;
    if (dot_portable(x.data(), Y, n) != dot_vector(x.data(), Y, n))
      differ("dot product", n);
    c.timings.push_back(time_pair(
        rounds, [&] { sink = dot_portable(x.data(), Y, n); },
        [&] { sink = dot_vector(x.data(), Y, n); }));
  }
}

// Both factors of n coefficients.
void tune_mul(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(n - 1), b = random_poly(n - 1);
    Poly cp((size_t)(2 * n - 1)), cv(cp.size());
    zp::mul_schoolbook(a.data(), b.data(), cp.data(), n - 1, n - 1, P63);
    mul_vector(a.data(), b.data(), cv.data(), n - 1, n - 1);
    if (cp != cv) differ("product", n);
    c.timings.push_back(time_pair(
        rounds,
        [&] {
          zp::mul_schoolbook(a.data(), b.data(), cp.data(), n - 1, n - 1, P63);
        },
        [&] { mul_vector(a.data(), b.data(), cv.data(), n - 1, n - 1); }));
  }
}

// An operand of n coefficients.
void tune_sqr(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(n - 1), sp((size_t)(2 * n - 1)), sv(sp.size());
    zp::sqr_schoolbook(a.data(), sp.data(), n - 1, P63);
    sqr_vector(a.data(), sv.data(), n - 1);
    if (sp != sv) differ("square", n);
    c.timings.push_back(time_pair(
        rounds, [&] { zp::sqr_schoolbook(a.data(), sp.data(), n - 1, P63); },
        [&] { sqr_vector(a.data(), sv.data(), n - 1); }));
  }
}

// Degree 2n by degree n: the longest sum, min(dB, dA - dB + 1), is n.  Both
// sides copy the dividend, as the division works in place.
void tune_div(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(2 * n), b = random_poly(n);
    Poly wp(a.size()), wv(a.size());
    const u64 u = (u64)zp::inv_mod(b.back(), (i64)P63);
    const zp::FixedMul mu = zp::fixed_mul_init(u, P63);
    const size_t bytes = a.size() * sizeof(i64);
    auto portable = [&] {
      memcpy(wp.data(), a.data(), bytes);
      zp::div_schoolbook(wp.data(), b.data(), 2 * n, n, P63, u, mu);
    };
    auto vector = [&] {
      memcpy(wv.data(), a.data(), bytes);
      div_vector(wv.data(), b.data(), 2 * n, n, u, mu);
    };
    portable();
    vector();
    if (wp != wv) differ("division", n);
    c.timings.push_back(time_pair(rounds, portable, vector));
  }
}

}  // namespace

int main(int argc, char **argv) {
  const int passes = argc > 1 ? atoi(argv[1]) : 9;
  const int rounds = argc > 2 ? atoi(argv[2]) : 21;
  if (passes < 1 || rounds < 1) {
    fprintf(stderr, "usage: tune_thresholds [passes >= 1 [batches >= 1]]\n");
    return 2;
  }
  if (!zp::have_avx2()) {
    printf("no AVX2 on this processor: the portable kernels are always used\n");
    return 0;
  }
  printf(
      "tune_thresholds on %s, p = 2^63 - 25, fastest of %d passes of %d "
      "batches\n",
      zpbench::processor_name().c_str(), passes, rounds);
  Crossover dot{"kDotAvx2Min",
                "products in one dot product",
                zp::kDotAvx2Min,
                range(4, 64, 1),
                {}};
  Crossover mul{"kMulAvx2Min",
                "coefficients of each factor",
                zp::kMulAvx2Min,
                range(4, 160, 2),
                {}};
  Crossover div{"kDivAvx2Min",
                "longest sum: degree 2n by degree n",
                zp::kDivAvx2Min,
                range(4, 160, 2),
                {}};
  Crossover sqr{"kSqrAvx2Min",
                "coefficients of the operand",
                zp::kSqrAvx2Min,
                range(8, 256, 4),
                {}};
  Crossover *const all[] = {&dot, &mul, &div, &sqr};
  for (int pass = 0; pass < passes; pass++) {
    another_pass(dot, tune_dot, rounds);
    another_pass(mul, tune_mul, rounds);
    another_pass(div, tune_div, rounds);
    another_pass(sqr, tune_sqr, rounds);
  }
  for (Crossover *c : all) {
    choose(*c);
    print(*c);
  }
  printf("\nfor src/internal/thresholds.h (%s):\n",
         zpbench::processor_name().c_str());
  for (const Crossover *c : all)
    printf("  %s = %lld  (compiled %lld)\n", c->name, (long long)c->chosen,
           (long long)c->compiled);
  return 0;
}
