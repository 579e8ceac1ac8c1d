// The schoolbooks below the transform's crossover (schoolbook_ifma.h for
// squares, schoolbook_wide.h) against the classical polmul64s / polsqr64s,
// word for word: every degree below the crossover (and past it as far as
// the 52-bit kernel goes for its moduli), balanced and unbalanced shapes,
// the moduli of each kernel (p >= 2^52 up to 2^63 - 25, and the small and
// even p the 52-bit kernel leaves), random and all-(p - 1) operands (the
// largest sums), every aliasing form, operands and result next to a guard
// page.  The exported routines take these kernels only from their sizes on
// and only with the IFMA transform kernel, so on an IFMA processor the
// kernels are also called directly at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fast/crossover.h"
#include "fast/schoolbook_ifma.h"
#include "fast/schoolbook_wide.h"
#include "guarded.h"
#include "internal/cpu.h"
#include "polyref.h"
#include "rng.h"
#include "slow_tools.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int64_t kModuli[] = {P63,                           // 2^63 - 25
                           INT64_C(4611686018427388039),  // 2^62 + 135
                           INT64_C(4503599627370517),     // 2^52 + 21
                           P50,  // the 52-bit kernel's (squares)
                           INT64_C(1099511627776),  // 2^40: even
                           101,                     // below that kernel's 2^9
                           2};

// The degrees of the shorter operand below `below` (and below the
// schoolbooks' longest, for the portable kernel's far crossovers): all of
// them natively, those around the blocks and thresholds under the slow
// tools.
std::vector<int> degrees(int below) {
  below = std::min(below, (int)zp::fast::kWideSchoolbookMax);
  std::vector<int> d;
  if (ZP_UNDER_VALGRIND() || ZP_UNDER_SANITIZER) {
    for (int x :
         {0, 1, 7, 8, 11, 12, 15, 16, 17, 23, 24, 31, 39, 63, below - 1})
      if (x < below) d.push_back(x);
  } else {
    for (int x = 0; x < below; x++) d.push_back(x);
  }
  return d;
}

Poly operand(Rng &g, int d, int64_t p, bool all_top) {
  Poly a(d + 1);
  for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
  return a;
}

bool ifma() {
  return zp::have_avx512ifma() &&
         &zp::fast::transform_kernel() == &zp::fast::kIfmaKernel;
}

enum Form { kFresh, kCisA, kCisB, kAllSame };

// C = A B through `mul` in guarded arrays, the operand a form overwrites
// copied into the result's array; the words and the returned degree
// (-2 when mul returns none) against the classical product.
template <class Mul>
void check_mul(const Poly &a, const Poly &b, int64_t p, Form form, Mul mul,
               const char *what) {
  const int dA = zptest::deg(a), dB = zptest::deg(b);
  Poly want(a.size() + b.size() - 1);
  const int want_deg = polmul64s(a.data(), b.data(), want.data(), dA, dB, p);
  const bool before = (dA + dB) & 1;  // the guard on either end
  Guarded ga(a.size(), before), gb(b.size(), before), gc(want.size(), before);
  std::copy(a.begin(), a.end(), ga.data());
  std::copy(b.begin(), b.end(), gb.data());
  const int64_t *A = ga.data(), *B = gb.data();
  int64_t *C = gc.data();
  if (form == kCisA || form == kAllSame)
    std::copy(a.begin(), a.end(), C), A = C;
  if (form == kCisB || form == kAllSame)
    std::copy(b.begin(), b.end(), C), B = C;
  const int d = mul(A, B, C, dA, dB, p);
  ASSERT_TRUE(d == -2 || d == want_deg) << what << " p=" << p;
  ASSERT_TRUE(std::equal(want.begin(), want.end(), C))
      << what << " p=" << p << " dA=" << dA << " dB=" << dB << " form=" << form;
}

template <class Sqr>
void check_sqr(const Poly &a, int64_t p, bool in_place, Sqr sqr,
               const char *what) {
  const int dA = zptest::deg(a);
  Poly want(2 * a.size() - 1);
  const int want_deg = polsqr64s(a.data(), want.data(), dA, p);
  Guarded ga(a.size(), dA & 1), gb(want.size(), dA & 1);
  std::copy(a.begin(), a.end(), ga.data());
  const int64_t *A = ga.data();
  if (in_place) std::copy(a.begin(), a.end(), gb.data()), A = gb.data();
  const int d = sqr(A, gb.data(), dA, p);
  ASSERT_TRUE(d == -2 || d == want_deg) << what << " p=" << p;
  ASSERT_TRUE(std::equal(want.begin(), want.end(), gb.data()))
      << what << " p=" << p << " dA=" << dA << " in place=" << in_place;
}

int scr_mul(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
            int64_t p) {
  std::vector<int64_t> W((size_t)polmul64s_itch(dA, dB), -3);
  return polmul64s_scr(A, B, C, dA, dB, p, W.data());
}

int scr_sqr(const int64_t *A, int64_t *B, int dA, int64_t p) {
  std::vector<int64_t> W((size_t)polsqr64s_itch(dA), -3);
  return polsqr64s_scr(A, B, dA, p, W.data());
}

}  // namespace

// The degrees a modulus's schoolbook takes: below the crossover, and for
// the 52-bit kernel's moduli past it to `reach` coefficients.
int schoolbook_below(int crossover, int64_t p, int reach) {
  if (ifma() && zp::fast::ifma_schoolbook_fits(1, (uint64_t)p))
    return std::max(crossover, reach);
  return crossover;
}

TEST(FastSchoolbook, ProductsBelowTheTransform) {
  Rng g(0x3C0B);
  for (int64_t p : kModuli)
    for (int d :
         degrees(schoolbook_below((int)zp::fast::mul_crossovers().transform - 1,
                                  p, (int)zp::fast::kIfmaSchoolbookMax)))
      for (bool top : {false, true}) {
        // Balanced, one longer by a block and a half, one far longer on
        // either side (the shorter operand decides the tier).
        const int shapes[][2] = {{d, d}, {d, 2 * d + 24}, {300, d}, {d, 300}};
        for (auto &s : shapes) {
          Poly a = operand(g, s[0], p, top), b = operand(g, s[1], p, top);
          for (Form form : {kFresh, kCisA, kCisB}) {
            check_mul(a, b, p, form, scr_mul, "polmul64s_scr");
            if (ifma())
              check_mul(
                  a, b, p, form,
                  [](const int64_t *A, const int64_t *B, int64_t *C, int dA,
                     int dB, int64_t q) {
                    zp::fast::wide_schoolbook_mul(A, B, C, dA, dB, (uint64_t)q);
                    return -2;
                  },
                  "wide_schoolbook_mul");
          }
        }
        Poly a = operand(g, d, p, top);
        check_mul(a, a, p, kAllSame, scr_mul, "polmul64s_scr");
      }
}

TEST(FastSchoolbook, SquaresBelowTheTransform) {
  Rng g(0x5B0B);
  for (int64_t p : kModuli)
    for (int d : degrees(
             schoolbook_below((int)zp::fast::mul_crossovers().sqr_transform - 1,
                              p, (int)zp::fast::kIfmaSqrMax)))
      for (bool top : {false, true}) {
        Poly a = operand(g, d, p, top);
        for (bool in_place : {false, true}) {
          check_sqr(a, p, in_place, scr_sqr, "polsqr64s_scr");
          if (!ifma()) continue;
          check_sqr(
              a, p, in_place,
              [](const int64_t *A, int64_t *B, int dA, int64_t q) {
                zp::fast::wide_schoolbook_sqr(A, B, dA, (uint64_t)q);
                return -2;
              },
              "wide_schoolbook_sqr");
          if (zp::fast::ifma_schoolbook_fits(d + 1, (uint64_t)p))
            check_sqr(
                a, p, in_place,
                [](const int64_t *A, int64_t *B, int dA, int64_t q) {
                  zp::fast::ifma_schoolbook_mul(A, A, B, dA, dA, (uint64_t)q);
                  return -2;
                },
                "ifma_schoolbook_mul of A by A");
        }
      }
}
