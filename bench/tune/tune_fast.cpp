// Measures, on the machine it runs on and with the transform kernel this
// process picks, the sizes from which the fast routines beat the classical
// ones: the transform product and square against polmul64s and polsqr64s,
// Newton's division against poldiv64s for 2n by n, the half-gcd route
// against polgcd64s for degrees n and n - 1, and the powers modulo a
// prepared modulus against polpowmod64s ((x + r)^((p-1)/2) mod f, the root
// finder's power, against the classical squares with the same O(n)
// products by x + r), the tree's evaluation of a polynomial of degree
// n - 1 at n points against polmultieval64s and the transposed solve
// against VandermondeSolve64s, and prints each choice with the timings that
// made it (src/fast/crossover.h, division_crossover.h, gcd_crossover.h,
// powering_crossover.h and tree_crossover.h take the values).  With the
// IFMA kernel it also measures the schoolbooks' sizes (crossover.h): the
// three-limb one against the classical routines at 2^63 - 25, the 52-bit
// one for squares against polsqr64s and, past the transform's crossover,
// both 52-bit ones against the transform at 2^50 - 27.  The search is that
// of tune_thresholds (crossover_search.h).  Operands are random residues
// modulo 2^63 - 25 (or 2^50 - 27) with a fixed seed.
//
// Usage: tune_fast [passes [batches [name]]]   (default 5 passes of 9
// batches, every crossover; a name measures that one alone)
#include <stdlib.h>
#include <string.h>

#include "batch_timing.h"
#include "crossover_search.h"
#include "fast/crossover.h"
#include "fast/division_crossover.h"
#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "fast/kernel_choice.h"
#include "fast/newton_division.h"
#include "fast/powering_crossover.h"
#include "fast/prepared_powering.h"
#include "fast/schoolbook_ifma.h"
#include "fast/schoolbook_wide.h"
#include "fast/transform_product.h"
#include "fast/transposed_solve.h"
#include "fast/tree_evaluation.h"
#include "rng.h"
#include "zpoly64.h"

namespace {

using zp::u64;
typedef std::vector<i64> Poly;

const u64 P63 = UINT64_C(9223372036854775783);  // 2^63 - 25
const u64 P50 = UINT64_C(1125899906842597);     // 2^50 - 27

u64 rng_state = 0x243F6A8885A308D3ull;
u64 next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(i64 d, u64 p = P63) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (i64)(next_word() % p);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

[[noreturn]] void differ(const char *what, i64 n) {
  fprintf(stderr, "tune_fast: %s differs from the classical one at n=%lld\n",
          what, (long long)n);
  exit(1);
}

// Both factors of n coefficients (the square: one).
void tune_product(Crossover &c, int rounds, bool square) {
  using namespace zp::fast;
  for (i64 n : c.sizes) {
    Poly a = random_poly(n - 1), b = random_poly(n - 1);
    Poly cc((size_t)(2 * n - 1)), ct(cc.size());
    const int r = primes_needed(n, P63);
    std::vector<u64> W((size_t)transform_mul_itch(2 * n - 1, r, square));
    auto classical = [&] {
      if (square)
        polsqr64s(a.data(), cc.data(), (int)n - 1, (int64_t)P63);
      else
        polmul64s(a.data(), b.data(), cc.data(), (int)n - 1, (int)n - 1,
                  (int64_t)P63);
    };
    auto transform = [&] {
      transform_mul(a.data(), square ? nullptr : b.data(), ct.data(), n - 1,
                    n - 1, P63, W.data(), r, transform_kernel());
    };
    classical();
    transform();
    if (cc != ct) differ(square ? "the transform square" : "the transform", n);
    c.timings.push_back(time_pair(rounds, classical, transform));
  }
}

void tune_mul(Crossover &c, int rounds) { tune_product(c, rounds, false); }
void tune_sqr(Crossover &c, int rounds) { tune_product(c, rounds, true); }

// Degree 2n - 1 by degree n: a quotient of n coefficients.  Both sides copy
// the dividend, as the division works in place.
void tune_div(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(2 * n - 1), b = random_poly(n);
    Poly wc(a.size()), wn(a.size());
    const i64 u = zp::inv_mod(b.back(), (i64)P63);
    std::vector<i64> W((size_t)zp::fast::newton_division_itch(n));
    const size_t bytes = a.size() * sizeof(i64);
    auto classical = [&] {
      memcpy(wc.data(), a.data(), bytes);
      poldiv64s(wc.data(), b.data(), (int)(2 * n - 1), (int)n, (int64_t)P63);
    };
    auto newton = [&] {
      memcpy(wn.data(), a.data(), bytes);
      zp::fast::newton_divide(wn.data(), b.data(), 2 * n - 1, n, (i64)P63, u,
                              W.data());
    };
    classical();
    newton();
    if (wc != wn) differ("Newton's division", n);
    c.timings.push_back(time_pair(rounds, classical, newton));
  }
}

// (x + r)^((p - 1) / 2) mod f for f of degree n.
void tune_pow(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly f = random_poly(n), cc((size_t)n), cf((size_t)n);
    f[(size_t)n] = 1;
    const i64 base[2] = {(i64)(next_word() % P63), 1};
    const u64 e = (P63 - 1) / 2;
    std::vector<i64> Wc((size_t)(2 * n - 1));
    std::vector<i64> Wf((size_t)zp::fast::prepared_power_itch(1, (int)n));
    auto classical = [&] {  // the classical squares, the O(n) products
      zp::fast::classical_linear_power(base[1], base[0], e, f.data(), (int)n, 1,
                                       cc.data(), Wc.data(), (i64)P63);
    };
    auto prepared = [&] {
      zp::fast::prepared_power(base, 1, e, f.data(), (int)n, 1, cf.data(),
                               Wf.data(), (i64)P63);
    };
    classical();
    prepared();
    if (cc != cf) differ("the prepared power", n);
    c.timings.push_back(time_pair(rounds, classical, prepared));
  }
}

// Degrees n and n - 1 (random, so the gcd is 1 and every quotient linear,
// the common case); the half-gcd route with its compiled base and its
// crossover at n - 1, so that it takes half-gcd steps while the pair is at
// least that long and Euclid's steps after, as it would with the crossover
// at n.  Both sides copy the inputs, as both destroy them.
void tune_gcd(Crossover &c, int rounds) {
  zp::fast::GcdCrossovers x = zp::fast::gcd_crossovers((int64_t)P63);
  for (i64 n : c.sizes) {
    x.half_gcd = n - 1;
    Poly a = random_poly(n), b = random_poly(n - 1);
    Poly ea(a.size()), eb(b.size()), ha(a.size()), hb(b.size());
    std::vector<i64> W(
        (size_t)zp::fast::gcd_by_half_gcd_itch((int)n, (int)n - 1, x));
    int de = 0, dh = 0;
    auto classical = [&] {
      memcpy(ea.data(), a.data(), a.size() * sizeof(i64));
      memcpy(eb.data(), b.data(), b.size() * sizeof(i64));
      de = polgcd64s(ea.data(), eb.data(), (int)n, (int)n - 1, (int64_t)P63);
    };
    auto half_gcd = [&] {
      memcpy(ha.data(), a.data(), a.size() * sizeof(i64));
      memcpy(hb.data(), b.data(), b.size() * sizeof(i64));
      dh = zp::fast::gcd_by_half_gcd(ha.data(), hb.data(), (int)n, (int)n - 1,
                                     (i64)P63, W.data(), x);
    };
    classical();
    half_gcd();
    if (de != dh || !std::equal(ea.begin(), ea.begin() + de + 1, ha.begin()))
      differ("the half-gcd route", n);
    c.timings.push_back(time_pair(rounds, classical, half_gcd));
  }
}

// A polynomial of degree n - 1 at n points.
void tune_eval(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(n - 1), x = random_poly(n - 1);
    Poly yc((size_t)n), yt((size_t)n);
    const zp::fast::EvaluationLayout z = zp::fast::evaluation_layout(n - 1, n);
    std::vector<i64> W((size_t)z.total());
    auto classical = [&] {
      polmultieval64s(a.data(), (int)n - 1, x.data(), yc.data(), (int)n,
                      (int64_t)P63);
    };
    auto tree = [&] {
      zp::fast::evaluate_block(a.data(), n - 1, x.data(), yt.data(), n,
                               (i64)P63, z, W.data());
    };
    classical();
    tree();
    if (yc != yt) differ("the tree's evaluation", n);
    c.timings.push_back(time_pair(rounds, classical, tree));
  }
}

// n distinct nodes (random words modulo 2^63 - 25 are distinct with
// overwhelming probability; the solve checks) and n sums, k0 = 0 (the
// classical solver then spends nothing per node beyond its pass).
void tune_vsolve(Crossover &c, int rounds) {
  for (i64 n : c.sizes) {
    Poly V = random_poly(n - 1), S = random_poly(n - 1);
    Poly Xc((size_t)n), Mc((size_t)n + 1), Qc((size_t)n + 1);
    Poly Xt((size_t)n), Mt((size_t)n + 1), Qt((size_t)n + 1);
    std::vector<i64> W((size_t)zp::fast::solve_layout(n).words);
    auto classical = [&] {
      VandermondeSolve64s(V.data(), S.data(), (int)n, Xc.data(), Mc.data(),
                          Qc.data(), 0, (int64_t)P63);
    };
    auto tree = [&] {
      if (!zp::fast::transposed_solve(V.data(), S.data(), n, Xt.data(),
                                      Mt.data(), Qt.data(), 0, (i64)P63,
                                      W.data()))
        differ("the transposed solve (equal nodes)", n);
    };
    classical();
    tree();
    if (Xc != Xt || Mc != Mt || Qc != Qt) differ("the transposed solve", n);
    c.timings.push_back(time_pair(rounds, classical, tree));
  }
}

// A product or square of balanced factors of n coefficients modulo p by
// `first` and `second` (each writing the 2n - 1 words of its result).
template <class First, class Second>
void tune_pair(Crossover &c, int rounds, u64 p, bool square, First first,
               Second second) {
  for (i64 n : c.sizes) {
    Poly a = random_poly(n - 1, p), b = square ? a : random_poly(n - 1, p);
    Poly x((size_t)(2 * n - 1)), y(x.size());
    auto one = [&] { first(a.data(), b.data(), x.data(), n - 1, p); };
    auto two = [&] { second(a.data(), b.data(), y.data(), n - 1, p); };
    one();
    two();
    if (x != y) differ(c.name, n);
    c.timings.push_back(time_pair(rounds, one, two));
  }
}

void classical_mul(const i64 *a, const i64 *b, i64 *c, i64 d, u64 p) {
  polmul64s(a, b, c, (int)d, (int)d, (int64_t)p);
}
void classical_sqr(const i64 *a, const i64 *, i64 *c, i64 d, u64 p) {
  polsqr64s(a, c, (int)d, (int64_t)p);
}
void wide_mul(const i64 *a, const i64 *b, i64 *c, i64 d, u64 p) {
  zp::fast::wide_schoolbook_mul(a, b, c, d, d, p);
}
void wide_sqr(const i64 *a, const i64 *, i64 *c, i64 d, u64 p) {
  zp::fast::wide_schoolbook_sqr(a, c, d, p);
}
void ifma_mul(const i64 *a, const i64 *b, i64 *c, i64 d, u64 p) {
  zp::fast::ifma_schoolbook_mul(a, b, c, d, d, p);
}
void ifma_sqr(const i64 *a, const i64 *, i64 *c, i64 d, u64 p) {
  zp::fast::ifma_schoolbook_mul(a, a, c, d, d, p);
}
// The transform itself, past the crossover.
template <bool square>
void transform(const i64 *a, const i64 *b, i64 *c, i64 d, u64 p) {
  using namespace zp::fast;
  const int r = primes_needed(d + 1, p);
  // Grown by the untimed first call of each size, so no batch allocates.
  static std::vector<u64> W;
  const size_t words = (size_t)transform_mul_itch(2 * d + 1, r, square);
  if (W.size() < words) W.resize(words);
  transform_mul(a, square ? nullptr : b, c, d, d, p, W.data(), r,
                transform_kernel());
}

void tune_wide_mul(Crossover &c, int rounds) {
  tune_pair(c, rounds, P63, false, classical_mul, wide_mul);
}
void tune_wide_sqr(Crossover &c, int rounds) {
  tune_pair(c, rounds, P63, true, classical_sqr, wide_sqr);
}
void tune_ifma_sqr_min(Crossover &c, int rounds) {
  tune_pair(c, rounds, P50, true, classical_sqr, ifma_sqr);
}
void tune_ifma_mul_end(Crossover &c, int rounds) {
  tune_pair(c, rounds, P50, false, ifma_mul, transform<false>);
}
void tune_ifma_sqr_end(Crossover &c, int rounds) {
  tune_pair(c, rounds, P50, true, ifma_sqr, transform<true>);
}

}  // namespace

int main(int argc, char **argv) {
  const int passes = argc > 1 ? atoi(argv[1]) : 5;
  const int rounds = argc > 2 ? atoi(argv[2]) : 9;
  const char *only = argc > 3 ? argv[3] : nullptr;
  if (passes < 1 || rounds < 1) {
    fprintf(stderr, "usage: tune_fast [passes >= 1 [batches >= 1 [name]]]\n");
    return 2;
  }
  const zp::fast::TransformKernel &k = zp::fast::transform_kernel();
  printf(
      "tune_fast on %s, %s kernel, p = 2^63 - 25, fastest of %d passes of "
      "%d batches\n",
      zpbench::processor_name().c_str(), k.name, passes, rounds);
  const zp::fast::MulCrossovers &m = zp::fast::mul_crossovers();
  const zp::fast::DivCrossovers &d = zp::fast::div_crossovers();
  Crossover mul{"transform",
                "coefficients of each factor",
                m.transform,
                range(32, 768, 16),
                {}};
  Crossover sqr{"sqr_transform",
                "coefficients of the operand",
                m.sqr_transform,
                range(32, 768, 16),
                {}};
  Crossover div{"work_side",
                "quotient and divisor of n coefficients",
                d.work_side,
                range(128, 1280, 64),
                {}};
  Crossover gcd{"half_gcd",
                "degrees n and n - 1",
                zp::fast::gcd_crossovers((int64_t)P63).half_gcd,
                range(100, 1200, 50),
                {}};
  Crossover pow{"kPowmodMinModulus",
                "degree of the modulus",
                zp::fast::kPowmodMinModulus,
                range(48, 320, 16),
                {}};
  Crossover eval{"kMultievalMinPoints",
                 "points, and coefficients of the polynomial",
                 zp::fast::kMultievalMinPoints,
                 range(256, 1280, 32),
                 {}};
  Crossover vsolve{"kVandermondeMinNodes",
                   "nodes",
                   zp::fast::kVandermondeMinNodes,
                   range(8, 160, 8),
                   {}};
  // The schoolbooks' sizes (IFMA only): from where the three-limb one beats
  // the classical routines, and the 52-bit one the classical square; and
  // from where the transform beats the 52-bit one (its products stop at
  // kIfmaSchoolbookMax coefficients, so "does not win" keeps them to there).
  Crossover wide_mul{"kWideMulMin",
                     "coefficients of each factor",
                     zp::fast::kWideMulMin,
                     range(4, 40, 2),
                     {}};
  Crossover wide_sqr{"kWideSqrMin",
                     "coefficients of the operand",
                     zp::fast::kWideSqrMin,
                     range(8, 48, 2),
                     {}};
  Crossover ifma_sqr_min{"kIfmaSqrMin",
                         "coefficients of the operand",
                         zp::fast::kIfmaSqrMin,
                         range(2, 24, 1),
                         {}};
  Crossover ifma_mul_end{"kIfmaSchoolbookMax + 1",
                         "coefficients of each factor",
                         zp::fast::kIfmaSchoolbookMax + 1,
                         range(128, 256, 8),
                         {}};
  Crossover ifma_sqr_end{"kIfmaSqrMax + 1",
                         "coefficients of the operand",
                         zp::fast::kIfmaSqrMax + 1,
                         range(128, 256, 8),
                         {}};
  Crossover *const all[] = {&mul,          &sqr,          &div,
                            &gcd,          &pow,          &eval,
                            &vsolve,       &wide_mul,     &wide_sqr,
                            &ifma_sqr_min, &ifma_mul_end, &ifma_sqr_end};
  void (*const tune[])(Crossover &, int) = {
      tune_mul,      tune_sqr,          tune_div,          tune_gcd,
      tune_pow,      tune_eval,         tune_vsolve,       tune_wide_mul,
      tune_wide_sqr, tune_ifma_sqr_min, tune_ifma_mul_end, tune_ifma_sqr_end};
  const int count = sizeof all / sizeof all[0];
  const int schoolbooks = 7;  // from here on, IFMA only
  const bool ifma = &k == &zp::fast::kIfmaKernel;
  auto measured = [&](int i) {
    if (i >= schoolbooks && !ifma) return false;
    return only == nullptr || strcmp(only, all[i]->name) == 0;
  };
  for (Crossover *c : all) {
    c->first = "classical";
    c->second = "fast";
  }
  wide_mul.second = wide_sqr.second = "three-limb";
  ifma_sqr_min.second = "52-bit";
  ifma_mul_end.first = ifma_sqr_end.first = "52-bit";
  ifma_mul_end.second = ifma_sqr_end.second = "transform";
  for (int pass = 0; pass < passes; pass++)
    for (int i = 0; i < count; i++)
      if (measured(i)) another_pass(*all[i], tune[i], rounds);
  for (int i = 0; i < count; i++) {
    if (!measured(i)) continue;
    choose(*all[i]);
    print(*all[i]);
  }
  printf(
      "\nfor src/fast/crossover.h, division_crossover.h, gcd_crossover.h, "
      "powering_crossover.h and tree_crossover.h (%s, %s):\n",
      zpbench::processor_name().c_str(), k.name);
  for (int i = 0; i < count; i++)
    if (measured(i))
      printf("  %s = %lld  (compiled %lld)\n", all[i]->name,
             (long long)all[i]->chosen, (long long)all[i]->compiled);
  return 0;
}
