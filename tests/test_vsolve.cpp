// The transposed Vandermonde solver and its module: the linear-factor
// primitives, the scalar copies, named cases at p = 101, random systems
// checked by reproducing the right-hand side, and exact array bounds.
#include <gtest/gtest.h>

#include <vector>

#include "guarded.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

using namespace zptest;
using V64 = std::vector<int64_t>;

namespace {

// Runs the solver on copies; returns X (unwritten entries keep `fill`), M and
// the printed text.
struct Solved {
  // X takes one weight per node; M takes one more entry than there are nodes, since it holds all
  // coefficients, constant first, of the product of (x - V[i]).
  V64 X, M;
  std::string out;
};
// The default fill of -7 lies outside the residues 0 ... p - 1, so an entry the solver leaves
// alone can't be mistaken for a result. Q is scratch space and is dropped.
Solved solve(const V64 &V, const V64 &S, int k0, int64_t p, int64_t fill = -7) {
  int n = (int)V.size();
  Solved r{V64(n > 0 ? n : 1, fill), V64(n > 0 ? n + 1 : 1, fill), ""};
  V64 Q(n > 0 ? n + 1 : 1, fill);
  r.out = captured_stdout([&] {
    VandermondeSolve64s(V.data(), S.data(), n, r.X.data(), r.M.data(), Q.data(),
                        k0, p);
  });
  return r;
}

// S[i] is the sum of X[j] * V[j]^(k0 + i). In the first row, 1 + 2 + 3 = 6, 1 + 4 + 9 = 14 and 1 +
// 8 + 27 = 36. M is x^3 - 6x^2 + 11x - 6, and -6 is 95 mod 101. In the last row the k0 = 0 system
// gives 5 / 2 for node 2, which is scaled by 2^2 to 10.
TEST(VSolve, NamedCases) {
  struct Row {
    const char *name;
    V64 V, S;
    int k0;
    V64 X, M;
  } rows[] = {
      {"three nodes, k0 = 0",
       {1, 2, 3},
       {6, 14, 36},
       0,
       {1, 2, 3},
       {95, 11, 95, 1}},
      {"three nodes, k0 = 1",
       {1, 2, 3},
       {14, 36, 98},
       1,
       {1, 2, 3},
       {95, 11, 95, 1}},
      {"one node, k0 = 0: X = S", {9}, {5}, 0, {5}, {92, 1}},
      {"one node, k0 = 2: 5 / 81", {9}, {5}, 2, {25}, {92, 1}},
      // S[0] = 2 * 1^-1 + 3 * 4^-1 with 4^-1 = 76, S[1] = 2 + 3 (mod 101).
      {"k0 = -1: the weights are scaled back up by the nodes",
       {1, 4},
       {(2 + 3 * 76) % 101, 5},
       -1,
       {2, 3},
       {4, 96, 1}},
      {"zero node with k0 = 1 gets weight 0",
       {0, 2},
       {4, 8},
       1,
       {0, 2},
       {0, 99, 1}},
      {"zero node with k0 = -2 gets weight 0",
       {0, 2},
       {1, 5},
       -2,
       {0, 10},
       {0, 99, 1}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Solved s = solve(r.V, r.S, r.k0, 101);
    EXPECT_EQ(s.X, r.X);
    EXPECT_EQ(s.M, r.M);
    EXPECT_EQ(s.out, "");
  }
}

// With V = {5, 7, 7} the factor left after removing x - 5 is x^2 - 14x + 49, which is 4 at x = 5.
// Weighting S = {1, 2, 3} by its coefficients gives 49 - 28 + 3 = 24, so X[0] = 24 / 4 = 6. At a
// repeated node that value is 0 and can't be divided by.
TEST(VSolve, EqualNodesStopAtTheFirstRepeatedIndex) {
  struct Row {
    const char *name;
    V64 V;
    V64 X;  // -7 = left unwritten
  } rows[] = {
      {"repeat after a distinct node: X[0] solved first",
       {5, 7, 7},
       {6, -7, -7}},
      {"first node repeated later: nothing written", {7, 5, 7}, {-7, -7, -7}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Solved s = solve(r.V, {1, 2, 3}, 0, 101);
    EXPECT_EQ(s.out, "roots are not distinct\n");
    EXPECT_EQ(s.X, r.X);
    // M is complete even when the solver stops early, because it is built from all nodes before
    // any weight is solved.
    EXPECT_EQ(s.M, ref_from_roots(r.V, 101));  // the master polynomial
  }
}

// A count of zero or below must leave X and Q alone and never touch the null V and S. M[0] = 1 is
// the product of no factors.
TEST(VSolve, EmptySystemWritesOnlyM0) {
  for (int n : {0, -3}) {
    V64 X{-7}, M{-7, -7}, Q{-7};
    std::string out = captured_stdout([&] {
      VandermondeSolve64s(nullptr, nullptr, n, X.data(), M.data(), Q.data(), 0,
                          101);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(X, (V64{-7}));
    EXPECT_EQ(M, (V64{1, -7}));
    EXPECT_EQ(Q, (V64{-7}));
  }
}

// Random systems: the solution equals the weights the right-hand side was
// made from (the system has exactly one solution for distinct nonzero
// nodes).  X = V (aliasing) gives the same.
TEST(VSolve, RandomSystemsGiveBackTheirWeights) {
  Rng rng(0x5e15);
  for (int64_t p : {INT64_C(101), P50, P63}) {
    for (int k0 : {0, 1, 5, -1, -4}) {
      // The nodes must be distinct and nonzero, so n can't go past 100 for p = 101.
      for (int n = 1; n <= 64; n++) {
        SCOPED_TRACE(testing::Message() << "p=" << p << " k0=" << k0 << " n="
                                        << n << " seed=" << rng.seed());
        V64 V = distinct_residues(rng, n, p, 1), X(n);
        for (auto &x : X) x = rng.residue(p);
        V64 S = power_sums(V, X, k0, n, p);
        Solved s = solve(V, S, k0, p);
        ASSERT_EQ(s.X, X);
        EXPECT_EQ(s.M, ref_from_roots(V, p));
        // XV is both node array and output, so the solver must be done with a node by the time it
        // stores a weight over it.
        V64 XV = V, M(n + 1), Q(n + 1);
        VandermondeSolve64s(XV.data(), S.data(), n, XV.data(), M.data(),
                            Q.data(), k0, p);
        EXPECT_EQ(XV, X);
      }
    }
  }
}

// Each array exactly its stated size against a guard page, on either side.
TEST(VSolve, ArraysOfExactSize) {
  Rng rng(0xb0);
  for (bool before : {false, true}) {
    for (int n : {1, 2, 7, 33}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " before=" << before);
      V64 V0 = distinct_residues(rng, n, P63, 1), X0(n);
      for (auto &x : X0) x = rng.residue(P63);
      V64 S0 = power_sums(V0, X0, 1, n, P63);
      // M and Q need n + 1 words because a polynomial of degree n has n + 1 coefficients.
      Guarded V(n, before), S(n, before), X(n, before), M(n + 1, before),
          Q(n + 1, before);
      for (int i = 0; i < n; i++) V[i] = V0[i], S[i] = S0[i];
      VandermondeSolve64s(V.data(), S.data(), n, X.data(), M.data(), Q.data(),
                          1, P63);
      EXPECT_EQ(V64(X.data(), X.data() + n), X0);
    }
  }
}

TEST(VSolve, LinearFactorPrimitives) {
  RECIP R = recip1(101);
  struct Row {
    const char *name;
    V64 A;
    int dA;
    int64_t a, rem;
    // The low dA entries are the quotient; entry dA is the leading coefficient of A. For x^2 + 1
    // by x - 1 the quotient is x + 1, giving {1, 1} and then 1.
    V64 Q;
  } div_rows[] = {
      {"x^2 + 1 by x - 1", {1, 0, 1}, 2, 1, 2, {1, 1, 1}},
      {"constant: quotient empty", {42}, 0, 9, 42, {42}},
      {"exact division", {95, 11, 95, 1}, 3, 2, 0, {3, 97, 1, 1}},
  };
  for (const Row &r : div_rows) {
    SCOPED_TRACE(r.name);
    V64 Q(r.A.size(), -7), A = r.A;
    EXPECT_EQ(poldiv164s(A.data(), r.dA, r.a, Q.data(), 101, R), r.rem);
    EXPECT_EQ(Q, r.Q);
    EXPECT_EQ(poldiv164s(A.data(), r.dA, r.a, A.data(), 101, R), r.rem);
    EXPECT_EQ(A, r.Q) << "in place";
  }
  // 3 * (x + 2) = 3x + 6. The product needs one entry more than A, and its old content, here -7,
  // must not matter.
  V64 A{3, -7};
  polmul164s(A.data(), 0, 2, 101, R);
  EXPECT_EQ(A, (V64{6, 3}));
  A = {-7, -7};
  // Degree -1 stands for the zero polynomial: only A[0] is set.
  polmul164s(A.data(), -1, 2, 101, R);
  EXPECT_EQ(A, (V64{0, -7}));

  // Random: multiplying by x + a, then dividing by x - (-a), gives back A
  // with remainder 0; the remainder of a division is the value A(a).
  Rng rng(0x11);
  for (int64_t p : {INT64_C(101), P50, P63}) {
    RECIP Rp = recip1((UINT64)p);
    for (int dA = 0; dA < 40; dA++) {
      V64 A0(dA + 1);
      for (auto &c : A0) c = rng.residue(p);
      int64_t a = rng.residue(p);
      Guarded G(dA + 2);
      for (int i = 0; i <= dA; i++) G[i] = A0[i];
      polmul164s(G.data(), dA, a, p, Rp);
      V64 prod(G.data(), G.data() + dA + 2);
      ASSERT_EQ(prod, ref_polmul(A0, V64{a, 1}, p));
      Guarded Q(dA + 2);
      // The outer % p matters for a = 0, where p - a would be p, which is not a reduced residue.
      ASSERT_EQ(poldiv164s(prod.data(), dA + 1, (p - a) % p, Q.data(), p, Rp),
                0);
      EXPECT_EQ(V64(Q.data(), Q.data() + dA + 1), A0);
      EXPECT_EQ(poldiv164s(A0.data(), dA, a, Q.data(), p, Rp),
                ref_eval(A0, a, p));
    }
  }
}

TEST(VSolve, ScalarCopiesMatchTheReference) {
  Rng rng(0x5ca1);
  for (int64_t p : {INT64_C(2), INT64_C(3), INT64_C(101), P32, P62, P63}) {
    for (int i = 0; i < 2000; i++) {
      int64_t a = rng.residue(p), b = rng.residue(p);
      ASSERT_EQ(VSadd64s(a, b, p), ref_add(a, b, p)) << a << " " << b;
      ASSERT_EQ(VSsub64s(a, b, p), ref_sub(a, b, p)) << a << " " << b;
      // Comparing with 0 - a pins the negative of 0 to 0, not p.
      ASSERT_EQ(VSneg64s(a, p), ref_sub(0, a, p)) << a;
      ASSERT_EQ(VSmul64s(a, b, p), ref_mulmod(a, b, p)) << a << " " << b;
    }
  }
}

}  // namespace
