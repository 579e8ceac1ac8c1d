// polmul64s_scr and polsqr64s_scr against their classical twins, word for
// word: both sides of each crossover (classical, Karatsuba, transform),
// transform-length edges, the smallest and largest moduli, all-(p - 1)
// operands, every aliasing form, the four-prime join, and W of exactly the
// _itch size next to a guard page.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fast/crossover.h"
#include "fast/karatsuba.h"
#include "fast/kernel_choice.h"
#include "fast/ntt_portable.h"
#include "fast/transform_product.h"
#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#endif

using zptest::Guarded;
using zptest::P32;
using zptest::P50;
using zptest::P62;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int64_t kPrimes[] = {2,   3,   5,  65537, P32, INT64_C(1125899906842597),
                           P50, P62, P63};

Poly operand(Rng &g, int d, int64_t p, bool all_top) {
  Poly a(d + 1);
  for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
  if (!all_top && a[d] == 0) a[d] = 1 % p;
  return a;
}

// The classical product, in a fresh array.
Poly classical_mul(const Poly &a, const Poly &b, int64_t p, int *deg) {
  Poly c(a.size() + b.size() - 1, -7);
  *deg = polmul64s(a.data(), b.data(), c.data(), zptest::deg(a), zptest::deg(b),
                   p);
  return c;
}

// Degree pairs on both sides of each crossover (classical, Karatsuba,
// transform, all decided by the shorter operand; those of the process's
// transform kernel, so valgrind, which hides AVX-512, checks the portable
// kernel's and a native run on an IFMA processor that kernel's), operands cut
// into blocks with a short last one, and product lengths 4095, 4096 and 4097 at
// the first edges of the transform lengths above the crossover (2^12, then 3 *
// 2^11 in blocks of 2^11, long enough for the depth-first passes).
struct Sizes {
  int dA, dB;
};
std::vector<Sizes> edge_sizes() {
  const int k = (int)zp::fast::mul_crossovers().karatsuba - 1;  // degrees
  const int t = (int)zp::fast::mul_crossovers().transform - 1;
  return {{k - 1, k - 1}, {k - 1, 3000},  {k, k},         {k, k + 1},
          {k, 3000},      {5001, k},      {k + 1, 2 * k}, {0, 9000},
          {9000, 1},      {t - 1, t - 1}, {t - 1, 2500},  {t, t},
          {t, 4094 - t},  {2047, 2048},   {2048, 2048}};
}

}  // namespace

TEST(FastMul, MatchesClassicalAtEdges) {
  Rng g(0xFA57);
  for (int64_t p : kPrimes) {
    for (Sizes z : edge_sizes()) {
      for (bool all_top : {false, true}) {
        // The longest rows at the largest modulus only (valgrind's time).
        if ((int64_t)z.dA * z.dB > 1000000 && p != P63) continue;
        Poly a = operand(g, z.dA, p, all_top);
        Poly b = operand(g, z.dB, p, all_top);
        int want_deg;
        Poly want = classical_mul(a, b, p, &want_deg);
        int64_t itch = polmul64s_itch(z.dA, z.dB);
        ASSERT_GE(itch, 1);
        Guarded W((size_t)itch, all_top, -3);  // the guard on either end
        Poly c(want.size(), -7);
        int d = polmul64s_scr(a.data(), b.data(), c.data(), z.dA, z.dB, p,
                              W.data());
        ASSERT_EQ(d, want_deg) << "p=" << p << " dA=" << z.dA << " dB=" << z.dB
                               << " seed=" << g.seed();
        ASSERT_EQ(c, want) << "p=" << p << " dA=" << z.dA << " dB=" << z.dB
                           << " all p-1=" << all_top << " seed=" << g.seed();
      }
    }
  }
}

TEST(FastSqr, MatchesClassicalAtEdges) {
  Rng g(0x5C2);
  const int t = (int)zp::fast::mul_crossovers().sqr_transform;
  for (int64_t p : kPrimes) {
    // 2 dA + 1 at the crossover, then 3071 and 3073 (either side of
    // 3 * 2^10) and 4095 (just below 2^12).
    for (int dA : {t - 2, t - 1, t, 1535, 1536, 2047}) {
      for (bool all_top : {false, true}) {
        // At the moduli of the edges only (valgrind's time).
        if (p != 2 && p != P63 && (p != INT64_C(1125899906842597) || all_top))
          continue;
        Poly a = operand(g, dA, p, all_top);
        Poly want(2 * (size_t)dA + 1, -7);
        int want_deg = polsqr64s(a.data(), want.data(), dA, p);
        Guarded W((size_t)polsqr64s_itch(dA), true, -3);
        Poly b(want.size(), -7);
        int d = polsqr64s_scr(a.data(), b.data(), dA, p, W.data());
        ASSERT_EQ(d, want_deg) << "p=" << p << " dA=" << dA;
        ASSERT_EQ(b, want) << "p=" << p << " dA=" << dA
                           << " all p-1=" << all_top << " seed=" << g.seed();
      }
    }
  }
}

// The forms the classical contract allows: C may be A and/or B; a square's
// result may be its operand.
TEST(FastMul, Aliasing) {
  Rng g(0xA11A5);
  enum Form { kCisA, kCisB, kAllSame, kSqrInPlace };
  const struct {
    const char *name;
    Form form;
  } rows[] = {{"C is A", kCisA},
              {"C is B", kCisB},
              {"A, B and C one array", kAllSame},
              {"square in place", kSqrInPlace}};
  for (auto row : rows) {
    for (int dA : {1000, 2100}) {  // Karatsuba, transform (and squares)
      int dB = row.form == kCisA || row.form == kCisB ? dA - 100 : dA;
      int64_t p = P63;
      Poly a = operand(g, dA, p, false), b = operand(g, dB, p, false);
      if (row.form == kAllSame || row.form == kSqrInPlace) b = a;
      int want_deg;
      Poly want = classical_mul(a, b, p, &want_deg);
      Poly buf(want.size(), -7);
      Guarded W((size_t)(row.form == kSqrInPlace ? polsqr64s_itch(dA)
                                                 : polmul64s_itch(dA, dB)));
      int d = -2;
      switch (row.form) {
        case kCisA:
          std::copy(a.begin(), a.end(), buf.begin());
          d = polmul64s_scr(buf.data(), b.data(), buf.data(), dA, dB, p,
                            W.data());
          break;
        case kCisB:
          std::copy(b.begin(), b.end(), buf.begin());
          d = polmul64s_scr(a.data(), buf.data(), buf.data(), dA, dB, p,
                            W.data());
          break;
        case kAllSame:
          std::copy(a.begin(), a.end(), buf.begin());
          d = polmul64s_scr(buf.data(), buf.data(), buf.data(), dA, dA, p,
                            W.data());
          break;
        case kSqrInPlace:
          std::copy(a.begin(), a.end(), buf.begin());
          d = polsqr64s_scr(buf.data(), buf.data(), dA, p, W.data());
          break;
      }
      EXPECT_EQ(d, want_deg) << row.name << " dA=" << dA;
      EXPECT_EQ(buf, want) << row.name << " dA=" << dA;
    }
  }
}

// Below the transform, odd p from 2^9 to 2^52 take the IFMA schoolbook on
// processors that have it (the classical kernel elsewhere): sixteen result
// words a block, operand windows cut at both ends.  Operands and result
// end (or begin) at a guard page, so a read or write past them faults; every
// aliasing form, sizes around the blocks, the longer operand on either side,
// all-(p - 1) operands (the largest sums), and the smallest and largest
// moduli of the kernel.
TEST(FastMul, SchoolbookBelowTheTransform) {
  Rng g(0x5C00B);
  const int64_t primes[] = {521, 65537, P32, P50,
                            INT64_C(4503599627370449)};  // below 2^52
  const Sizes sizes[] = {{0, 0},    {0, 9},     {9, 0},     {1, 1},    {7, 8},
                         {15, 15},  {15, 16},   {16, 16},   {17, 40},  {40, 17},
                         {31, 200}, {126, 126}, {126, 700}, {700, 126}};
  enum Form { kFresh, kCisA, kCisB, kAllSame };
  for (int64_t p : primes)
    for (Sizes z : sizes)
      for (Form form : {kFresh, kCisA, kCisB, kAllSame})
        for (bool before : {false, true}) {
          const int dA = z.dA, dB = form == kAllSame ? z.dA : z.dB;
          const bool top = before;  // all p - 1 with the guard in front
          Poly a = operand(g, dA, p, top), b = operand(g, dB, p, top);
          if (form == kAllSame) b = a;
          int want_deg;
          Poly want = classical_mul(a, b, p, &want_deg);
          const size_t n = (size_t)dA + dB + 1;
          Guarded ga(a.size(), before), gb(b.size(), before), gc(n, before);
          std::copy(a.begin(), a.end(), ga.data());
          std::copy(b.begin(), b.end(), gb.data());
          const int64_t *A = ga.data(), *B = gb.data();
          int64_t *C = gc.data();
          // An operand the result overwrites lives in the result's array.
          if (form == kCisA || form == kAllSame)
            std::copy(a.begin(), a.end(), C), A = C;
          if (form == kCisB || form == kAllSame)
            std::copy(b.begin(), b.end(), C), B = C;
          Guarded W((size_t)polmul64s_itch(dA, dB));
          const int d = polmul64s_scr(A, B, C, dA, dB, p, W.data());
          ASSERT_EQ(d, want_deg) << "p=" << p << " dA=" << dA << " dB=" << dB;
          ASSERT_TRUE(std::equal(want.begin(), want.end(), C))
              << "p=" << p << " dA=" << dA << " dB=" << dB << " form=" << form
              << " guard before=" << before;
        }
}

TEST(FastMul, ZeroOperandAndVanishingProduct) {
  Poly a = {1, 2}, c(4, -9);
  int64_t w = -9;
  EXPECT_EQ(polmul64s_scr(a.data(), a.data(), c.data(), -1, 1, 7, &w), -1);
  EXPECT_EQ(polmul64s_scr(a.data(), a.data(), c.data(), 1, -1, 7, &w), -1);
  EXPECT_EQ(polsqr64s_scr(a.data(), c.data(), -1, 7, &w), -1);
  EXPECT_EQ(c, Poly(4, -9));
  // Products that vanish modulo p = 4 (broken input, defined result) in the
  // Karatsuba and the transform tiers: the trimmed degree drops to -1 and
  // every word is written.
  for (int64_t len : {zp::fast::mul_crossovers().karatsuba,
                      zp::fast::mul_crossovers().transform}) {
    const int d = (int)len + 10;
    Poly z(d + 1, 0);
    z[d] = 2;
    Poly r(2 * d + 1, -1);
    Guarded W((size_t)polmul64s_itch(d, d));
    EXPECT_EQ(polmul64s_scr(z.data(), z.data(), r.data(), d, d, 4, W.data()),
              -1);
    EXPECT_EQ(r, Poly(2 * d + 1, 0)) << d;
  }
}

TEST(FastMul, ItchIsMonotoneAndSmall) {
  int64_t last = 1;
  for (int d = -1; d < 5000; d += 7) {
    int64_t s = polmul64s_itch(d, d);
    EXPECT_GE(s, last) << d;
    EXPECT_GE(polmul64s_itch(d + 1, d), s) << d;
    EXPECT_GE(polsqr64s_itch(d + 1), polsqr64s_itch(d)) << d;
    last = s;
  }
  // Across the tiers with unequal operands: one more coefficient on either
  // side never asks for less.
  for (int dA = 0; dA < 6000; dA += 37) {
    for (int dB : {0, 398, 399, 400, 1998, 1999, 2000, 3000}) {
      int64_t s = polmul64s_itch(dA, dB);
      EXPECT_GE(polmul64s_itch(dA + 1, dB), s) << dA << " " << dB;
      EXPECT_GE(polmul64s_itch(dA, dB + 1), s) << dA << " " << dB;
    }
  }
  // Words per product coefficient at degree 10^5.
  int64_t n = 2 * 100000 + 1;
  EXPECT_LE(polmul64s_itch(100000, 100000), 12 * n);
  EXPECT_LE(polsqr64s_itch(100000), 12 * n);
}

// Below the crossover the transform is never taken by the exported
// routines; here it is called directly at every product length up to 260
// (every block edge of lengths 2^e and 3 * 2^e there), with three and with
// four primes (the join of four is otherwise reached only beyond 2^23
// coefficients).
TEST(FastTransform, EveryShortLengthWithThreeAndFourPrimes) {
  Rng g(0x7F);
  using namespace zp::fast;
  for (int64_t p : {INT64_C(2), INT64_C(3), P50, P63}) {
    for (int n = 1; n <= 260; n++) {
      const int dA = (n - 1) / 3, dB = n - 1 - dA;
      for (int r : {3, 4}) {
        if (r == 4 && p != 2 && p != P63) continue;  // valgrind's time
        for (bool all_top : {false, true}) {
          Poly a = operand(g, dA, p, all_top), b = operand(g, dB, p, all_top);
          int want_deg;
          Poly want = classical_mul(a, b, p, &want_deg);
          ASSERT_LE(primes_needed(dA + 1, (uint64_t)p), r);
          Guarded W((size_t)transform_mul_itch(n, r, false), all_top);
          Poly c(want.size(), -7);
          transform_mul(a.data(), b.data(), c.data(), dA, dB, (uint64_t)p,
                        (uint64_t *)W.data(), r, kPortableKernel);
          ASSERT_EQ(c, want) << "p=" << p << " n=" << n << " r=" << r;
          if (n % 2 == 1) {
            const int d = n / 2;
            Poly s = operand(g, d, p, all_top);
            Guarded S((size_t)transform_mul_itch(n, r, true), !all_top);
            Poly got(n, -7);
            transform_mul(s.data(), nullptr, got.data(), d, d, (uint64_t)p,
                          (uint64_t *)S.data(), r, kPortableKernel);
            ASSERT_EQ(got, classical_mul(s, s, p, &want_deg))
                << "square p=" << p << " n=" << n << " r=" << r;
          }
        }
      }
    }
  }
}

// The transform lays its arrays out from W's first 64-byte line on: W of
// exactly its size starting at each of the eight words of a line (one
// buffer, the guard page after its last word; the words between W's end
// and the guard must keep their fill), for a truncated shape (3073: three
// blocks), a whole one (4096) and one of three blocks (6144), with every
// kernel the processor has forced.
TEST(FastTransform, WorkspaceAtEveryWordOfALine) {
  Rng g(0xA11);
  using namespace zp::fast;
  const struct {
    const TransformKernel *kernel;
    bool available;
  } kernels[] = {{&kPortableKernel, true},
                 {&kIfmaKernel, zp::have_avx512ifma()},
                 {&kAvx2Kernel, zp::have_avx2_fma()}};
  const int64_t fill = -5;
  for (const auto &k : kernels) {
    if (!k.available) continue;
    for (int n : {3073, 4096, 6144}) {
      const int dA = (n - 1) / 2, dB = n - 1 - dA;
      Poly a = operand(g, dA, P63, false), b = operand(g, dB, P63, false);
      int want_deg;
      const Poly want = classical_mul(a, b, P63, &want_deg);
      const int r = primes_needed(dA + 1, (uint64_t)P63);
      const int64_t itch = transform_mul_itch(n, r, false);
      for (int offset = 0; offset < 8; offset++) {
        Guarded G((size_t)(itch + 7), false, fill);
        Poly c(want.size(), -7);
        transform_mul(a.data(), b.data(), c.data(), dA, dB, (uint64_t)P63,
                      (uint64_t *)G.data() + offset, r, *k.kernel);
        ASSERT_EQ(c, want) << k.kernel->name << " n=" << n
                           << " offset=" << offset;
        for (int64_t i = offset + itch; i < itch + 7; i++)
          ASSERT_EQ(G[(size_t)i], fill)
              << k.kernel->name << " n=" << n << " offset=" << offset
              << " word " << i - offset << " past W";
      }
    }
  }
}

// The Karatsuba tier called directly around its recursion's base length,
// balanced and cut into blocks, products and squares, with W of exactly
// its size between guard pages.
TEST(FastKaratsuba, AroundTheBaseLength) {
  Rng g(0x4A7);
  using namespace zp::fast;
  const int b = (int)kKaratsubaBase;
  for (int64_t p : {INT64_C(2), INT64_C(3), P50, P63}) {
    for (int la : {b - 1, b, b + 1, 2 * b - 1, 2 * b, 2 * b + 1, 4 * b + 3}) {
      for (int lb : {1, 2, b - 1, b, b + 1, 2 * b + 2, 5 * b + 7}) {
        for (bool all_top : {false, true}) {
          Poly a = operand(g, la - 1, p, all_top);
          Poly c = operand(g, lb - 1, p, all_top);
          int want_deg;
          Poly want = classical_mul(a, c, p, &want_deg);
          Guarded W((size_t)karatsuba_mul_itch(la, lb), all_top);
          Poly got(want.size(), -7);
          karatsuba_mul(a.data(), c.data(), got.data(), la, lb, p, W.data());
          ASSERT_EQ(got, want) << "p=" << p << " la=" << la << " lb=" << lb;
        }
      }
      Poly a = operand(g, la - 1, p, false);
      int want_deg;
      Poly want = classical_mul(a, a, p, &want_deg);
      Guarded W((size_t)karatsuba_mul_itch(la, la), true);
      Poly got(want.size(), -7);
      karatsuba_mul(a.data(), nullptr, got.data(), la, la, p, W.data());
      ASSERT_EQ(got, want) << "square p=" << p << " la=" << la;
    }
  }
}

// Three primes hold m (p - 1)^2 exactly while it is below q0 q1 q2, about
// 2^149.53: at p = 2^63 - 25 that is m < 2^23.53.
TEST(FastTransform, PrimeCountBoundary) {
  using zp::fast::primes_needed;
  EXPECT_EQ(primes_needed(1, 2), 3);
  EXPECT_EQ(primes_needed(INT64_C(1) << 23, (uint64_t)P63), 3);
  EXPECT_EQ(primes_needed(INT64_C(1) << 24, (uint64_t)P63), 4);
  EXPECT_EQ(primes_needed(INT64_C(1) << 31, (uint64_t)P50), 3);
  EXPECT_EQ(primes_needed(INT64_C(1) << 31, (uint64_t)P62), 4);
  // Exactly at the bound: with p - 1 = 2^62, q0 q1 q2 / 2^124 is
  // 48512520.00000014, so three primes hold m up to 48512520.
  EXPECT_EQ(primes_needed(48512520, (uint64_t)1 << 62 | 1), 3);
  EXPECT_EQ(primes_needed(48512521, (uint64_t)1 << 62 | 1), 4);
}

#ifdef ZP_HAVE_FLINT
// One long product and one long square against FLINT, at a size where both
// the transform's longest shapes and the CRT of every coefficient near its
// largest value are exercised.  About 0.1 s natively, a few seconds under
// valgrind.
TEST(FastMul, LongProductAndSquareMatchFlint) {
  Rng g(0xF1);
  const int d = 100000;
  const int64_t p = P63;
  Poly a = operand(g, d, p, false), b = operand(g, d, p, false);
  for (int i = 0; i < d; i += 97) a[i] = b[i] = p - 1;
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  for (bool square : {false, true}) {
    const Poly &f = square ? a : b;
    Poly want(2 * (size_t)d + 1), got(2 * (size_t)d + 1);
    _nmod_poly_mul((mp_ptr)want.data(), (mp_srcptr)a.data(), d + 1,
                   (mp_srcptr)f.data(), d + 1, mod);
    std::vector<int64_t> W(
        (size_t)(square ? polsqr64s_itch(d) : polmul64s_itch(d, d)));
    const int deg = square ? polsqr64s_scr(a.data(), got.data(), d, p, W.data())
                           : polmul64s_scr(a.data(), b.data(), got.data(), d, d,
                                           p, W.data());
    EXPECT_EQ(deg, 2 * d) << (square ? "square" : "product");
    EXPECT_EQ(got, want) << (square ? "square" : "product");
  }
}
#endif
