// BerlekampMassey64s_scr against the classical BerlekampMassey64s, word for
// word (the degree and L): sequences of a planted recurrence of every kind
// of degree (small, about t, exactly t), sequences with no recurrence
// shorter than t, leading and trailing zero terms, odd lengths, on both
// sides of the half-gcd's crossover, at small and large primes and with
// all-(p - 1) recurrences, W of exactly the _itch size next to a guard page.
// BerlekampMassey64s_more the same on growing prefixes, its W carried on
// from call to call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast/gcd_crossover.h"
#include "guarded.h"
#include "polyref.h"
#include "residue_ref.h"
#include "rng.h"
#include "zpoly64.h"

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

// n terms of a sequence with the recurrence x^r - c_{r-1} x^(r-1) - ... :
// s_{k+r} = sum c_i s_{k+i}, from r random starting terms.
Poly planted(Rng &g, int n, int r, int64_t p, bool all_top) {
  Poly c((size_t)r), s((size_t)n);
  for (auto &x : c) x = all_top ? p - 1 : g.residue(p);
  for (int k = 0; k < n; k++) {
    if (k < r) {
      s[(size_t)k] = g.residue(p);
      continue;
    }
    int64_t v = 0;
    for (int i = 0; i < r; i++)
      v = zptest::ref_add(
          v, zptest::ref_mulmod(c[(size_t)i], s[(size_t)(k - r + i)], p), p);
    s[(size_t)k] = v;
  }
  return s;
}

struct Found {
  int deg;
  Poly L;
};

Found classical(const Poly &s, int64_t p) {
  const int n = (int)s.size(), t = n / 2;
  Poly L((size_t)t + 1, -5), W((size_t)(6 * t + 3));
  int d = BerlekampMassey64s(s.data(), n, L.data(), W.data(), p);
  L.resize((size_t)std::max(d + 1, 0));
  return {d, L};
}

Found fast(const Poly &s, int64_t p, bool guard_before) {
  const int n = (int)s.size(), t = n / 2;
  Poly L((size_t)t + 1, -5);
  Guarded W((size_t)BerlekampMassey64s_itch(n), guard_before, -3);
  int d = BerlekampMassey64s_scr(s.data(), n, L.data(), W.data(), p);
  L.resize((size_t)std::max(d + 1, 0));
  return {d, L};
}

void expect_same(const Poly &s, int64_t p, bool guard_before,
                 const std::string &what) {
  Found want = classical(s, p), got = fast(s, p, guard_before);
  ASSERT_EQ(got.deg, want.deg) << what;
  ASSERT_EQ(got.L, want.L) << what;
}

// 2t from here on the half-gcd: the scalar steps' value, and that of the
// vector steps (p < 2^50 on IFMA processors; the scalar value elsewhere).
const int kCross = (int)zp::fast::gcd_crossovers().half_gcd;
const int kStepCross = (int)zp::fast::gcd_crossovers(P50).half_gcd;

}  // namespace

TEST(FastBerlekampMassey, PlantedRecurrencesAroundTheCrossover) {
  Rng g(0xB3A);
  for (int n : {kStepCross - 2, kStepCross, kStepCross + 2, kCross - 2, kCross,
                kCross + 1, kCross + 2, 2 * kCross + 7, 4000})
    for (int64_t p : {(int64_t)65537, P50, P63}) {
      const int t = n / 2;
      for (int r : {1, 2, 17, t / 2, t - 1, t}) {
        if (r < 1) continue;
        expect_same(planted(g, n, r, p, r == 17), p, r % 2 == 0,
                    "n=" + std::to_string(n) + " r=" + std::to_string(r) +
                        " p=" + std::to_string(p));
      }
    }
}

// No short recurrence, zero terms at either end, odd lengths, and small
// primes, where the sequence often repeats itself early.
TEST(FastBerlekampMassey, EdgesOfTheSequence) {
  Rng g(0xE0B);
  const int n = 2 * kCross + 40;
  for (int64_t p : {(int64_t)2, (int64_t)3, (int64_t)257, P63}) {
    Poly random((size_t)n);
    for (auto &x : random) x = g.residue(p);
    Poly lead = planted(g, n, 60, p, false), trail = lead, odd = lead;
    for (int k = 0; k < kCross / 2 + 10; k++) lead[(size_t)k] = 0;
    trail.resize((size_t)n + 40, 0);  // dropped before t is taken
    odd.push_back(g.residue(p));
    const struct {
      const char *name;
      const Poly &s;
    } rows[] = {{"no short recurrence", random},
                {"leading zero terms", lead},
                {"trailing zero terms", trail},
                {"odd length", odd}};
    for (auto row : rows)
      expect_same(row.s, p, false,
                  std::string(row.name) + " p=" + std::to_string(p));
  }
  expect_same(Poly((size_t)n, 0), P63, true, "all zero");
}

TEST(FastBerlekampMassey, ItchIsMonotoneAndCoversTheClassicalScratch) {
  int64_t last = 0;
  for (int n = -1; n < 6000; n += 13) {
    const int64_t s = BerlekampMassey64s_itch(n);
    ASSERT_GE(s, 6 * (int64_t)(n > 0 ? n / 2 : 0) + 3) << n;
    ASSERT_GE(s, last) << n;
    last = s;
  }
}

// Prefixes growing as a probe search grows them (by an eighth, from 16) and
// by irregular steps (one term, odd counts, the same count again, a jump
// to twice), each call on a W that starts with the previous W's words, the
// last one of exactly the _itch size before a guard page: every step gives
// the classical L.  A fresh start (m = 0) and words that are no state
// (m > 0 on a W of garbage) give it too.
TEST(FastBerlekampMassey, MoreTermsCarryTheStateOn) {
  Rng g(0x60E);
  const int n = 3 * kCross + 500;
  struct Row {
    const char *name;
    int r;         // planted recurrence; 0 for random terms
    int zeros_at;  // a run of 40 zero terms from here, or -1
  };
  const Row rows[] = {{"planted 1", 1, -1},
                      {"planted 17", 17, -1},
                      {"planted near n/2", n / 2 - 3, -1},
                      {"planted large", n / 3, 2 * kCross},
                      {"random", 0, -1},
                      {"random, zeros", 0, kCross}};
  for (int64_t p : {(int64_t)3, (int64_t)65537, P50, P63})
    for (const Row &row : rows) {
      Poly s = row.r ? planted(g, n, row.r, p, false) : Poly((size_t)n);
      if (!row.r)
        for (auto &x : s) x = g.residue(p);
      if (row.zeros_at >= 0)
        for (int k = row.zeros_at; k < row.zeros_at + 40; k++) s[(size_t)k] = 0;
      std::vector<int> counts;
      for (int N = 16; N < n; N += std::max(16, N / 8)) counts.push_back(N);
      for (int N : {kCross + 1, kCross + 2, kCross + 2, 2 * kCross + 3,
                    2 * kCross + 4, 4 * kCross, n})
        if (N <= n) counts.push_back(N);
      std::vector<int64_t> W;
      int m = 0;
      for (size_t i = 0; i < counts.size(); i++) {
        const int N = counts[i];
        if (N < m) continue;
        const bool last = i + 1 == counts.size();
        const size_t words = (size_t)BerlekampMassey64s_more_itch(N);
        Guarded G(words, false, -3);
        std::vector<int64_t> next(words, -3);
        int64_t *w = last ? G.data() : next.data();
        std::copy(W.begin(), W.begin() + (long)std::min(W.size(), words), w);
        Poly L((size_t)N / 2 + 1, -5);
        const int d = BerlekampMassey64s_more(s.data(), m, N, L.data(), w, p);
        L.resize((size_t)std::max(d + 1, 0));
        const Found want = classical(Poly(s.begin(), s.begin() + N), p);
        ASSERT_EQ(d, want.deg) << row.name << " p=" << p << " N=" << N;
        ASSERT_EQ(L, want.L) << row.name << " p=" << p << " N=" << N;
        W.assign(w, w + words);
        m = N;
      }
      // No state: a fresh start, and garbage offered as one.
      for (int fresh_m : {0, n}) {
        std::vector<int64_t> junk((size_t)BerlekampMassey64s_more_itch(n));
        for (auto &x : junk) x = (int64_t)g.next() % 7;
        junk[0] = W[0], junk[1] = p;  // looks like a state at first sight
        Poly L((size_t)n / 2 + 1);
        const int d = BerlekampMassey64s_more(s.data(), fresh_m, n, L.data(),
                                              junk.data(), p);
        L.resize((size_t)std::max(d + 1, 0));
        const Found want = classical(s, p);
        ASSERT_EQ(d, want.deg) << row.name << " fresh m=" << fresh_m;
        ASSERT_EQ(L, want.L) << row.name << " fresh m=" << fresh_m;
      }
    }
}
