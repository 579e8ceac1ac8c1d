// The product of linear factors: named cases at p = 101, random root lists
// against the product by repeated multiplication with x - v, independence of
// the order, and the two arrays at exactly their stated sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "guarded.h"
#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

using namespace zptest;
using V64 = std::vector<int64_t>;

namespace {

V64 lambda(const V64 &V, int64_t p) {
  int n = (int)V.size();
  V64 P(n + 1, -7), W(n + 2, -7);
  polLambda64s(V.data(), n, P.data(), W.data(), p);
  return P;
}

TEST(Lambda, NamedCases) {
  struct Row {
    const char *name;
    V64 V, P;
  } rows[] = {
      {"three roots", {1, 2, 3}, {95, 11, 95, 1}},
      {"four roots", {1, 2, 3, 4}, {24, 51, 35, 91, 1}},
      {"one root", {7}, {94, 1}},
      {"root 0 gives x", {0}, {0, 1}},
      {"repeated root gives a square", {5, 5}, {25, 91, 1}},
      {"order does not matter", {3, 1, 2}, {95, 11, 95, 1}},
      {"five roots: odd split, larger half second",
       {1, 2, 3, 4, 5},
       ref_from_roots({1, 2, 3, 4, 5}, 101)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(lambda(r.V, 101), r.P);
  }
}

TEST(Lambda, OneRootLeavesTheScratchAlone) {
  int64_t V[1] = {7}, P[2] = {-7, -7}, W[3] = {-7, -7, -7};
  polLambda64s(V, 1, P, W, 101);
  EXPECT_EQ(V64(W, W + 3), (V64{-7, -7, -7}));
}

TEST(Lambda, NoRootsGiveTheEmptyProduct) {
  for (int n : {0, -1}) {
    int64_t P[2] = {-7, -7}, W[2] = {-7, -7};
    polLambda64s(nullptr, n, P, W, 101);
    EXPECT_EQ(V64(P, P + 2), (V64{1, -7}));
    EXPECT_EQ(V64(W, W + 2), (V64{-7, -7}));
  }
}

// Random roots (repeats allowed) against one factor at a time, with
// polmul164s as the independent route; shuffled input gives the same product.
TEST(Lambda, RandomRootsMatchRepeatedLinearProducts) {
  Rng rng(0x1a3bda);
  for (int64_t p : {INT64_C(101), P50, P63}) {
    RECIP R = recip1((UINT64)p);
    for (int n = 1; n <= 70; n++) {
      SCOPED_TRACE(testing::Message()
                   << "p=" << p << " n=" << n << " seed=" << rng.seed());
      V64 V(n);
      for (auto &v : V) v = rng.residue(p);
      V64 ref(n + 1, 0);
      ref[0] = 1;
      for (int i = 0; i < n; i++)
        polmul164s(ref.data(), i, VSneg64s(V[i], p), p, R);
      ASSERT_EQ(lambda(V, p), ref);
      std::reverse(V.begin(), V.end());
      std::swap(V[0], V[n / 2]);
      EXPECT_EQ(lambda(V, p), ref);
    }
  }
}

TEST(Lambda, ArraysOfExactSize) {
  Rng rng(0x9a);
  for (bool before : {false, true}) {
    for (int n : {1, 2, 3, 8, 31, 64}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " before=" << before);
      V64 V0(n);
      for (auto &v : V0) v = rng.residue(P63);
      Guarded V(n, before), P(n + 1, before), W(n + 2, before);
      for (int i = 0; i < n; i++) V[i] = V0[i];
      polLambda64s(V.data(), n, P.data(), W.data(), P63);
      EXPECT_EQ(V64(P.data(), P.data() + n + 1), ref_from_roots(V0, P63));
    }
  }
}

}  // namespace
