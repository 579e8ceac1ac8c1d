// Determinant black boxes against their known term counts, and exact
// outputs against an independent expansion over permutations with integer
// arithmetic on exponent vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "blackbox.h"
#include "pipeline.h"
#include "si_test_util.h"

using namespace si;

namespace {

// The box is a temporary that lives until interpolate returns, so every call probes a newly built
// determinant.
Result run(DetFamily f, int N, int64_t p = kDefaultPrime) {
  return interpolate(*make_det_box(f, N), sitest::quiet_options(p));
}

// Counts are taken after like monomials merge: the 6 permutations of a Toeplitz matrix of order 3
// leave 4 terms, while generic and Vandermonde keep all N!.
TEST(Determinant, KnownTermCounts) {
  struct {
    DetFamily f;
    std::vector<size_t> counts;  // N = 3, 4, ...
  } rows[] = {
      {DetFamily::kToeplitz, {4, 12, 35, 120, 427}},
      {DetFamily::kCirculant, {4, 10, 26, 68, 246}},
      {DetFamily::kGeneric, {6, 24, 120}},
      {DetFamily::kVandermonde, {6, 24, 120}},
  };
  for (auto &r : rows)
    for (size_t k = 0; k < r.counts.size(); k++) {
      int N = 3 + (int)k;
      EXPECT_EQ(run(r.f, N).poly.terms.size(), r.counts[k])
          << make_det_box(r.f, N)->describe();
    }
  // The count must not depend on the prime, so order 5 runs again at another one.
  EXPECT_EQ(run(DetFamily::kToeplitz, 5, sitest::kP63Smooth).poly.terms.size(),
            35u);
}

// The determinant as sum over permutations of sign * prod a_(i, s(i)), each
// entry a monomial of its family, collected in exact integers.
std::map<std::vector<si::Exponent>, long> expand(DetFamily f, int N) {
  int n = f == DetFamily::kGeneric ? N * N : N;
  std::map<std::vector<si::Exponent>, long> terms;
  std::vector<int> s(N);
  // next_permutation visits all N! orders only when it starts from the sorted one.
  std::iota(s.begin(), s.end(), 0);
  do {
    int inversions = 0;
    for (int i = 0; i < N; i++)
      for (int j = i + 1; j < N; j++) inversions += s[i] > s[j];
    std::vector<si::Exponent> e(n, 0);
    for (int i = 0; i < N; i++) {
      int j = s[i];
      switch (f) {
        case DetFamily::kToeplitz:
          // The matrix is symmetric: entries (0,1) and (1,0) are both x1.
          e[std::abs(i - j)]++;
          break;
        case DetFamily::kCirculant:
          // Adding N keeps the index from going negative: N = 5, i = 4, j = 1 gives 2.
          e[(j - i + N) % N]++;
          break;
        case DetFamily::kGeneric:
          e[i * N + j]++;
          break;
        case DetFamily::kVandermonde:
          // Row i holds the powers of x_i, so column 0 adds no exponent.
          e[i] += j;
          break;
      }
    }
    terms[e] += inversions % 2 ? -1 : 1;
  } while (std::next_permutation(s.begin(), s.end()));
  // Monomials that cancelled are still in the map with coefficient 0 and would spoil the size
  // comparison; erase returns the next valid iterator.
  for (auto it = terms.begin(); it != terms.end();)
    it = it->second == 0 ? terms.erase(it) : std::next(it);
  return terms;
}

TEST(Determinant, ExactAgainstPermutationExpansion) {
  struct {
    DetFamily f;
    int N;
  } rows[] = {{DetFamily::kToeplitz, 3},  {DetFamily::kToeplitz, 6},
              {DetFamily::kCirculant, 5}, {DetFamily::kCirculant, 6},
              {DetFamily::kGeneric, 4},   {DetFamily::kVandermonde, 5}};
  for (auto &r : rows) {
    Result res = run(r.f, r.N);
    auto want = expand(r.f, r.N);
    // With equal sizes and distinct result terms, finding each result term in the map proves that
    // none is missing.
    ASSERT_EQ(res.poly.terms.size(), want.size());
    for (const Term &t : res.poly.terms) {
      auto it = want.find(t.e);
      ASSERT_NE(it, want.end());
      ASSERT_TRUE(t.c.fits_int64());
      EXPECT_EQ(t.c.to_int64(), it->second);
    }
  }
  // The swaps 0-1 and 1-2 each give -x0*x1^2, hence the -2; the two 3-cycles each give x1^2*x2.
  EXPECT_EQ(format_text(run(DetFamily::kToeplitz, 3).poly),
            "x0^3 - 2*x0*x1^2 - x0*x2^2 + 2*x1^2*x2");
}

}  // namespace
