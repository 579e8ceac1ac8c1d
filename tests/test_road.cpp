// The road end to end: tau hidden nodes and weights, the 2 tau power sums
// starting at exponent k0, then Berlekamp-Massey, root finding, the
// Vandermonde solver, and the product of linear factors from the roots; every
// node and weight must come back and the rebuilt recurrence must equal the
// one found.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "rng.h"
#include "road_ref.h"
#include "zpoly64.h"

using namespace zptest;
using V64 = std::vector<int64_t>;

namespace {

class Road : public testing::TestWithParam<std::tuple<int64_t, int>> {};

TEST_P(Road, NodesAndWeightsComeBack) {
  const int64_t p = std::get<0>(GetParam());
  const int k0 = std::get<1>(GetParam());
  Rng rng(0x70ad + (uint64_t)p + (uint64_t)(k0 + 10));
  for (int tau = 1; tau <= 64; tau++) {
    SCOPED_TRACE(testing::Message() << "tau=" << tau << " seed=" << rng.seed());
    V64 nodes = distinct_residues(rng, tau, p, 1), weights(tau);
    for (auto &w : weights) w = 1 + (int64_t)rng.below((uint64_t)p - 1);
    // Trailing zero terms are dropped before t = n / 2 is taken, so when the
    // last of the 2 tau sums is 0 (likely at p = 101) the caller must hand
    // over terms up to the next nonzero one.
    int n = 2 * tau;
    V64 S = power_sums(nodes, weights, k0, n, p);
    while (S[n - 1] == 0) S = power_sums(nodes, weights, k0, ++n, p);

    V64 L(n / 2 + 1), W(6 * (n / 2) + 3);
    ASSERT_EQ(BerlekampMassey64s(S.data(), n, L.data(), W.data(), p), tau);
    L.resize(tau + 1);

    V64 A = L, R(tau);
    int count = 0;
    std::string out = captured_stdout(
        [&] { count = polroots64s(A.data(), tau, R.data(), W.data(), p); });
    ASSERT_EQ(count, tau);
    EXPECT_EQ(lines_of(out).size(), 4u) << out;

    V64 X(tau), M(tau + 1), Q(tau + 1);
    VandermondeSolve64s(R.data(), S.data(), tau, X.data(), M.data(), Q.data(),
                        k0, p);
    std::map<int64_t, int64_t> hidden, found;
    for (int j = 0; j < tau; j++) {
      hidden[nodes[j]] = weights[j];
      found[R[j]] = X[j];
    }
    ASSERT_EQ(found, hidden);

    V64 P(tau + 1);
    polLambda64s(R.data(), tau, P.data(), W.data(), p);
    EXPECT_EQ(P, L);
    EXPECT_EQ(M, L);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PrimesAndOffsets, Road,
    testing::Combine(testing::Values(INT64_C(101), P50, P63),
                     testing::Values(0, 1, -3)),
    [](const testing::TestParamInfo<Road::ParamType> &param_info) {
      int64_t p = std::get<0>(param_info.param);
      int k0 = std::get<1>(param_info.param);
      std::string name = p == 101 ? "p101" : p == P50 ? "P50" : "P63";
      return name + (k0 < 0 ? "_k0m" + std::to_string(-k0)
                            : "_k0_" + std::to_string(k0));
    });

}  // namespace
