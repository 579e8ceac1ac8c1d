// VandermondeSolve64s_scr against the classical VandermondeSolve64s, word for
// word in X, M and Q: node counts on both sides of the crossover and around
// powers of two, k0 of both signs and zero with a zero node, X = V, nodes
// near p - 1 and all-(p - 1) sums, W of exactly the _itch size next to a
// guard page on either side; equal nodes (the message and the partial
// outputs are the classical ones); weights recovered from their own power
// sums; and one long solve against FLINT's transposed composition.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fast/tree_crossover.h"
#include "guarded.h"
#include "polyref.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/nmod_poly.h>
#include <flint/nmod_vec.h>
#endif

using zptest::Guarded;
using zptest::P50;
using zptest::P63;
using zptest::Poly;
using zptest::Rng;

namespace {

const int kMin = (int)zp::fast::kVandermondeMinNodes;

struct Solved {
  Poly X, M, Q;
  std::string out;
};

Solved classical(const Poly &V, const Poly &S, int k0, int64_t p) {
  const int n = (int)V.size();
  Solved r{Poly(V.size(), -7), Poly(V.size() + 1, -7), Poly(V.size() + 1, -7),
           ""};
  r.out = zptest::captured_stdout([&] {
    VandermondeSolve64s(V.data(), S.data(), n, r.X.data(), r.M.data(),
                        r.Q.data(), k0, p);
  });
  return r;
}

Solved fast(const Poly &V, const Poly &S, int k0, int64_t p,
            bool guard_before) {
  const int n = (int)V.size();
  Solved r{Poly(V.size(), -7), Poly(V.size() + 1, -7), Poly(V.size() + 1, -7),
           ""};
  Guarded W((size_t)VandermondeSolve64s_itch(n), guard_before, -3);
  r.out = zptest::captured_stdout([&] {
    VandermondeSolve64s_scr(V.data(), S.data(), n, r.X.data(), r.M.data(),
                            r.Q.data(), k0, p, W.data());
  });
  return r;
}

void expect_same(const Solved &got, const Solved &want, const std::string &at) {
  EXPECT_EQ(got.out, want.out) << at;
  EXPECT_EQ(got.X, want.X) << at;
  EXPECT_EQ(got.M, want.M) << at;
  EXPECT_EQ(got.Q, want.Q) << at;
}

// n distinct nodes modulo p (n < p), zero among them when asked.
Poly distinct_nodes(Rng &g, int n, int64_t p, bool with_zero) {
  Poly v;
  std::vector<bool> seen;
  if (p <= 4 * n) seen.assign((size_t)p, false);
  while ((int)v.size() < n) {
    int64_t x = (int)v.size() == n / 2 && with_zero ? 0 : g.residue(p);
    if (x == 0 && !with_zero) continue;
    bool dup = false;
    if (!seen.empty()) {
      dup = seen[(size_t)x];
      seen[(size_t)x] = true;
    } else {
      for (int64_t y : v) dup |= y == x;
    }
    if (!dup) v.push_back(x);
    if (x == 0) with_zero = false;
  }
  return v;
}

Poly sums(Rng &g, int n, int64_t p, bool all_top) {
  Poly s((size_t)n);
  for (auto &x : s) x = all_top ? p - 1 : g.residue(p);
  return s;
}

std::string where(int n, int64_t p, int k0) {
  return "n=" + std::to_string(n) + " p=" + std::to_string(p) +
         " k0=" + std::to_string(k0);
}

}  // namespace

TEST(FastVsolve, SizesAroundTheCrossoverAndPowersOfTwo) {
  Rng g(0x7A5D);
  const int sizes[] = {1,   2,   kMin - 1, kMin, kMin + 1, 255,
                       256, 257, 1023,     1024, 1025,     3000};
  for (int n : sizes) {
    for (int64_t p : {(int64_t)65537, P50, P63}) {
      const int k0 = n % 3 == 0 ? 0 : n % 3 == 1 ? 2 : -1;
      Poly V = distinct_nodes(g, n, p, n % 2 == 1), S = sums(g, n, p, false);
      expect_same(fast(V, S, k0, p, n % 2 == 0), classical(V, S, k0, p),
                  where(n, p, k0) + " seed=" + std::to_string(g.seed()));
    }
  }
}

// Every k0 path, a zero node among the nodes (which k0 != 0 sends to 0),
// nodes p - 1, p - 2, ... and sums all p - 1, guard pages on both ends.
TEST(FastVsolve, ScalingByEveryKindOfK0) {
  Rng g(0x4B0);
  const int n = 400;
  for (int64_t p : {P50, P63}) {
    for (int k0 : {0, 1, 7, -1, -5, INT_MAX, INT_MIN}) {
      Poly V = distinct_nodes(g, n, p, true), S = sums(g, n, p, false);
      expect_same(fast(V, S, k0, p, k0 < 0), classical(V, S, k0, p),
                  where(n, p, k0));
      Poly top((size_t)n);
      for (int j = 0; j < n; j++) top[(size_t)j] = p - 1 - j;
      Poly St = sums(g, n, p, true);
      expect_same(fast(top, St, k0, p, k0 >= 0), classical(top, St, k0, p),
                  where(n, p, k0) + " top");
    }
  }
}

TEST(FastVsolve, WeightsMayReplaceTheNodes) {
  Rng g(0x11A5);
  for (int n : {kMin, 2000}) {
    Poly V = distinct_nodes(g, n, P63, false), S = sums(g, n, P63, false);
    Solved want = classical(V, S, 3, P63);
    Poly M((size_t)n + 1), Q((size_t)n + 1);
    Guarded W((size_t)VandermondeSolve64s_itch(n), true, -3);
    VandermondeSolve64s_scr(V.data(), S.data(), n, V.data(), M.data(), Q.data(),
                            3, P63, W.data());
    EXPECT_EQ(V, want.X) << n;
    EXPECT_EQ(M, want.M) << n;
    EXPECT_EQ(Q, want.Q) << n;
  }
}

// Equal nodes: the classical message, X written up to the first node with
// d_j = 0, M and Q as it leaves them.  At p = 2 and 3 every long node list
// repeats; at the larger primes one node is copied.
TEST(FastVsolve, EqualNodesGiveTheClassicalMessageAndPartialOutputs) {
  Rng g(0xE0A1);
  for (int64_t p : zptest::test_primes()) {
    for (int n : {kMin, 700}) {
      Poly V((size_t)n), S = sums(g, n, p, false);
      if (p < n) {
        for (auto &v : V) v = g.residue(p);
      } else {
        V = distinct_nodes(g, n, p, false);
        V[(size_t)(n - 3)] = V[(size_t)(n / 3)];
      }
      Solved want = classical(V, S, 1, p);
      ASSERT_EQ(want.out, "roots are not distinct\n");
      expect_same(fast(V, S, 1, p, false), want, where(n, p, 1));
    }
  }
}

// The weights come back from their own power sums: an identity that does
// not lean on the classical solver.
TEST(FastVsolve, RecoversWeightsFromTheirPowerSums) {
  Rng g(0x9E1);
  const int n = 1500;
  for (int k0 : {0, 2, -3}) {
    Poly V = distinct_nodes(g, n, P63, false), X0 = sums(g, n, P63, false);
    Poly S = zptest::power_sums(V, X0, k0, n, P63);
    EXPECT_EQ(fast(V, S, k0, P63, false).X, X0) << k0;
  }
}

TEST(FastVsolve, NoNodes) {
  int64_t M[2] = {-7, -7}, Q[2] = {-7, -7}, X[1] = {-7};
  for (int n : {0, -1}) {
    Guarded W((size_t)VandermondeSolve64s_itch(n), false, -3);
    VandermondeSolve64s_scr(nullptr, nullptr, n, X, M, Q, 0, P63, W.data());
    EXPECT_EQ(M[0], 1);
    EXPECT_EQ(M[1], -7);
    EXPECT_EQ(Q[0], -7);
    EXPECT_EQ(X[0], -7);
  }
}

TEST(FastVsolve, ItchIsMonotoneAndSmall) {
  EXPECT_EQ(VandermondeSolve64s_itch(-1), 1);
  EXPECT_EQ(VandermondeSolve64s_itch(0), 1);
  EXPECT_EQ(VandermondeSolve64s_itch(kMin - 1), 1);
  int64_t prev = 1;
  for (int n = 1; n < 30000; n += n < 1500 ? 1 : 89) {
    const int64_t s = VandermondeSolve64s_itch(n);
    ASSERT_GE(s, prev) << n;
    prev = s;
  }
  // Words per node at n = 10^5.
  EXPECT_LE(VandermondeSolve64s_itch(100000), 40 * (int64_t)100000);
}

#ifdef ZP_HAVE_FLINT
// n = 10^4 nodes, k0 = 0, against the same road taken through FLINT: M from
// the roots, T = rev(rev(M) S mod x^n), both T and M' evaluated at the
// nodes, X[j] = T(v) / M'(v).
TEST(FastVsolve, LongSolveMatchesFlint) {
  Rng g(0xF15);
  const int n = 10000;
  const int64_t p = P63;
  Poly V = distinct_nodes(g, n, p, false), S = sums(g, n, p, false);
  nmod_t mod;
  nmod_init(&mod, (mp_limb_t)p);
  Poly M((size_t)n + 1), rM((size_t)n + 1), T((size_t)n), rT((size_t)n);
  Poly dM((size_t)n), num((size_t)n), den((size_t)n), want((size_t)n);
  _nmod_poly_product_roots_nmod_vec((mp_ptr)M.data(), (mp_srcptr)V.data(), n,
                                    mod);
  for (int i = 0; i <= n; i++) rM[(size_t)i] = M[(size_t)(n - i)];
  _nmod_poly_mullow((mp_ptr)rT.data(), (mp_srcptr)rM.data(), n + 1,
                    (mp_srcptr)S.data(), n, n, mod);
  for (int i = 0; i < n; i++) T[(size_t)i] = rT[(size_t)(n - 1 - i)];
  _nmod_poly_derivative((mp_ptr)dM.data(), (mp_srcptr)M.data(), n + 1, mod);
  _nmod_poly_evaluate_nmod_vec_fast((mp_ptr)num.data(), (mp_srcptr)T.data(), n,
                                    (mp_srcptr)V.data(), n, mod);
  _nmod_poly_evaluate_nmod_vec_fast((mp_ptr)den.data(), (mp_srcptr)dM.data(), n,
                                    (mp_srcptr)V.data(), n, mod);
  for (int j = 0; j < n; j++)
    want[(size_t)j] = (int64_t)nmod_mul(
        (mp_limb_t)num[(size_t)j],
        n_invmod((mp_limb_t)den[(size_t)j], (mp_limb_t)p), mod);
  Solved got = fast(V, S, 0, p, true);
  EXPECT_EQ(got.X, want);
  EXPECT_EQ(got.M, M);
}
#endif
