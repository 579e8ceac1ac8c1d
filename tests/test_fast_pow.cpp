// polpowmod64s_scr against the classical polpowmod64s, word for word: moduli
// on both sides of the crossover and at 2^k - 1, 2^k, 2^k + 1, linear bases
// (the O(dB) product), longer bases (the windows), bases reduced in place,
// the exponents whose bits reach every path, the smallest and largest
// moduli, all-(p - 1) operands, W of exactly the _itch size next to a guard
// page, and broken input.  The prepared reduction is checked on every
// kernel the processor has against the classical division.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "fast/powering_crossover.h"
#include "fast/prepared_modulus.h"
#include "guarded.h"
#include "internal/cpu.h"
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

const int64_t kPrimes[] = {2, 3, 5, 65537, P32, P50, P62, P63};
const int kMin = zp::fast::kPowmodMinModulus;

Poly operand(Rng &g, int d, int64_t p, bool all_top) {
  Poly a((size_t)d + 1);
  for (auto &x : a) x = all_top ? p - 1 : g.residue(p);
  if (!all_top && a[(size_t)d] == 0) a[(size_t)d] = 1 % p;
  return a;
}

struct Outcome {
  int deg;
  Poly c;  // C[0 .. deg]
  Poly a;  // A afterwards (divided in place when dA >= dB)
};

Outcome classical(Poly a, int64_t n, const Poly &b, int64_t p) {
  const int dA = zptest::deg(a), dB = zptest::deg(b);
  Poly c((size_t)std::max(dB, 1)), w((size_t)std::max(2 * dB - 1, 1));
  int d = polpowmod64s(a.data(), n, b.data(), dA, dB, c.data(), w.data(), p);
  c.resize((size_t)(d + 1));
  return {d, c, a};
}

// W of exactly polpowmod64s_itch words, the guard page after it or
// (guard_before) before it.
Outcome fast(Poly a, int64_t n, const Poly &b, int64_t p, bool guard_before) {
  const int dA = zptest::deg(a), dB = zptest::deg(b);
  Poly c((size_t)std::max(dB, 1));
  Guarded W((size_t)polpowmod64s_itch(dA, dB), guard_before, -3);
  int d =
      polpowmod64s_scr(a.data(), n, b.data(), dA, dB, c.data(), W.data(), p);
  c.resize((size_t)(d + 1));
  return {d, c, a};
}

void expect_same(const Poly &a, int64_t n, const Poly &b, int64_t p,
                 bool guard_before, const std::string &what) {
  Outcome want = classical(a, n, b, p);
  Outcome got = fast(a, n, b, p, guard_before);
  ASSERT_EQ(got.deg, want.deg) << what;
  ASSERT_EQ(got.c, want.c) << what;
  ASSERT_EQ(got.a, want.a) << what;
}

enum class Base { kX, kXPlus, kLinear, kQuadratic, kLong, kReduced };

const struct {
  const char *name;
  Base base;
} kBases[] = {{"x", Base::kX},
              {"x + r", Base::kXPlus},
              {"a x + b", Base::kLinear},
              {"degree 2 (windows)", Base::kQuadratic},
              {"degree dB - 1", Base::kLong},
              {"degree 2 dB + 3, reduced in place", Base::kReduced}};

Poly base(Rng &g, Base kind, int dB, int64_t p, bool all_top) {
  switch (kind) {
    case Base::kX:
      return Poly{0, 1 % p};
    case Base::kXPlus:
      return Poly{g.residue(p), 1 % p};
    case Base::kLinear:
      return operand(g, 1, p, all_top);
    case Base::kQuadratic:
      return operand(g, 2, p, all_top);
    case Base::kLong:
      return operand(g, dB - 1, p, all_top);
    case Base::kReduced:
      return operand(g, 2 * dB + 3, p, all_top);
  }
  return {};
}

// Exponents: p - 1 and (p - 1) / 2 (the root finder's), a long random one,
// and short ones whose squares stay below x^dB for a while.
std::vector<int64_t> exponents(Rng &g, int64_t p) {
  std::vector<int64_t> e = {1,
                            2,
                            3,
                            7,
                            1000003,
                            p - 1,
                            std::max<int64_t>((p - 1) / 2, 1),
                            (int64_t)(g.next() >> 1) | 1,
                            INT64_MAX};
  return e;
}

}  // namespace

// Every base and exponent at moduli on both sides of the crossover and at
// the powers of two where the transform shapes step.
TEST(FastPow, BasesAndExponentsAroundTheCrossover) {
  Rng g(0x90E);
  const int moduli[] = {2,        3,   17,  kMin - 1, kMin,
                        kMin + 1, 255, 256, 257,      1025};
  for (int dB : moduli)
    for (auto row : kBases) {
      const int64_t p = dB % 2 ? P63 : P50;
      const Poly b = operand(g, dB, p, false),
                 a = base(g, row.base, dB, p, false);
      for (int64_t n : exponents(g, p)) {
        if (dB > 300 && n != p - 1) continue;  // the classical side is slow
        expect_same(a, n, b, p, n % 2 == 0,
                    std::string(row.name) + " dB=" + std::to_string(dB) +
                        " n=" + std::to_string(n) +
                        " seed=" + std::to_string(g.seed()));
      }
    }
}

// Every modulus of the list, with all-(p - 1) operands (the largest
// Chinese remainders) on every other one.
TEST(FastPow, EveryModulus) {
  Rng g(0x3A7);
  const int dB = kMin + 40;
  for (int64_t p : kPrimes)
    for (auto row : kBases) {
      const bool top = (p & 2) != 0;
      const Poly b = operand(g, dB, p, top), a = base(g, row.base, dB, p, top);
      for (int64_t n : {p - 1, (int64_t)1 << 40 | 5})
        expect_same(a, n, b, p, top,
                    std::string(row.name) + " p=" + std::to_string(p) +
                        " all p-1=" + std::to_string(top));
    }
}

// Zero, constant and untrimmed bases, powers that vanish (f = x^dB), the
// exponents 0 and below, and a base that is already a power of x.
TEST(FastPow, DegenerateBasesAndExponents) {
  Rng g(0xDE6);
  const int dB = kMin + 3;
  const int64_t p = P63;
  Poly b = operand(g, dB, p, false);
  Poly monomial((size_t)dB + 1, 0);
  monomial[(size_t)dB] = 1;
  const Poly bases[] = {Poly{0},    Poly{5},       Poly{0, 0, 0},
                        Poly{3, 0}, Poly{0, 0, 1}, operand(g, 4, p, false)};
  for (const Poly &m : {b, monomial})
    for (const Poly &a : bases)
      for (int64_t n : {0, -1, -5, 1, 2, 100, 1 << 20})
        expect_same(a, n, m, p, n > 0,
                    "base deg " + std::to_string(zptest::deg(a)) +
                        " n=" + std::to_string(n));
}

// A leading coefficient without inverse goes to the classical routine; a
// composite p with a unit leading coefficient still has one power.
TEST(FastPow, BrokenInputIsDefined) {
  Rng g(0xB0B);
  const struct {
    const char *name;
    int64_t p, lead;
  } rows[] = {{"zero leading coefficient", P63, 0},
              {"leading coefficient 6 modulo 2^62", INT64_C(1) << 62, 6},
              {"unit leading coefficient modulo 15", 15, 7},
              {"unit leading coefficient modulo 2^62", INT64_C(1) << 62, 3}};
  const int dB = kMin + 10;
  for (auto row : rows) {
    Poly b = operand(g, dB, row.p, false);
    b[(size_t)dB] = row.lead;
    for (auto kind : {Base::kXPlus, Base::kQuadratic})
      expect_same(base(g, kind, dB, row.p, false), 12345, b, row.p, true,
                  row.name);
  }
}

// The reduction by a prepared modulus on each kernel: S of every degree
// from d - 1 to 2d - 2 at small d, and the extremes at the shape edges,
// against the classical division.
TEST(FastPow, PreparedReductionOnEveryKernel) {
  using namespace zp::fast;
  struct K {
    const TransformKernel *kernel;
    bool (*available)();
  };
  const K kernels[] = {{&kPortableKernel, nullptr},
                       {&kAvx2Kernel, zp::have_avx2_fma},
                       {&kIfmaKernel, zp::have_avx512ifma}};
  Rng g(0x5EED);
  for (const K &k : kernels) {
    if (k.available && !k.available()) continue;
    for (int64_t p : {(int64_t)2, (int64_t)65537, P50, P63})
      for (int d : {2, 3, 5, 17, 64, 255, 256, 257, 1000}) {
        const Poly f = operand(g, d, p, p == P63);
        const int64_t u = zp::inv_mod(f[(size_t)d], p);
        const int r = primes_needed(d, (uint64_t)p);
        const PreparedSizes z = prepared_sizes(d, r, *k.kernel);
        Guarded W((size_t)(z.persistent + z.working), d % 2 == 0);
        PreparedModulus m;
        prepare_modulus(m, f.data(), d, p, u, *k.kernel, (uint64_t *)W.data());
        std::vector<int> degrees = {d - 1, d, d + 1, 2 * d - 3, 2 * d - 2};
        if (d <= 17)
          for (int ds = d - 1; ds <= 2 * d - 2; ds++) degrees.push_back(ds);
        for (int ds : degrees) {
          if (ds < 0 || ds > 2 * d - 2) continue;
          Poly s = operand(g, ds, p, ds % 3 == 0), want = s;
          int wd = poldiv64s(want.data(), f.data(), ds, d, p);
          want.resize((size_t)std::min(ds + 1, d));
          want.resize((size_t)(wd + 1));
          Poly got((size_t)d);
          int gd = prepared_reduce(m, s.data(), ds, got.data());
          got.resize((size_t)(gd + 1));
          ASSERT_EQ(gd, wd)
              << k.kernel->name << " p=" << p << " d=" << d << " ds=" << ds;
          ASSERT_EQ(got, want)
              << k.kernel->name << " p=" << p << " d=" << d << " ds=" << ds;
        }
      }
  }
}

TEST(FastPow, ItchIsMonotoneAndCoversTheClassicalScratch) {
  for (int dA = -1; dA < 4000; dA += 97)
    for (int dB : {-1, 0, 1, 2, kMin - 1, kMin, 1000, 3000, 9000}) {
      int64_t s = polpowmod64s_itch(dA, dB);
      ASSERT_GE(s, std::max<int64_t>(1, 2 * (int64_t)dB - 1));
      EXPECT_GE(polpowmod64s_itch(dA + 1, dB), s) << dA << " " << dB;
      EXPECT_GE(polpowmod64s_itch(dA, dB + 1), s) << dA << " " << dB;
    }
}

#ifdef ZP_HAVE_FLINT
// x^(p - 1) mod f at degree 6000 against FLINT's power of x.
TEST(FastPow, PowerOfXMatchesFlint) {
  Rng g(0xF1A);
  const int d = 6000;
  const int64_t p = P63;
  Poly f = operand(g, d, p, false);
  nmod_poly_t F, Finv, Frev, R;
  nmod_poly_init(F, (mp_limb_t)p);
  nmod_poly_init(Finv, (mp_limb_t)p);
  nmod_poly_init(Frev, (mp_limb_t)p);
  nmod_poly_init(R, (mp_limb_t)p);
  for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(F, i, (mp_limb_t)f[i]);
  nmod_poly_reverse(Frev, F, d + 1);
  nmod_poly_inv_series(Finv, Frev, d + 1);
  nmod_poly_powmod_x_ui_preinv(R, (mp_limb_t)(p - 1), F, Finv);
  Poly x = {0, 1}, c((size_t)d);
  std::vector<int64_t> W((size_t)polpowmod64s_itch(1, d));
  int dc =
      polpowmod64s_scr(x.data(), p - 1, f.data(), 1, d, c.data(), W.data(), p);
  ASSERT_EQ(dc, (int)nmod_poly_degree(R));
  for (int i = 0; i <= dc; i++)
    ASSERT_EQ(c[(size_t)i], (int64_t)nmod_poly_get_coeff_ui(R, i)) << i;
  nmod_poly_clear(F);
  nmod_poly_clear(Finv);
  nmod_poly_clear(Frev);
  nmod_poly_clear(R);
}
#endif
