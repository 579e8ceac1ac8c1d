/*
 * Builds the fraction N / B from nodes and weights by pairwise products, then reads power sums off
 * it by division. Each call of next leaves the remainder in N_, so successive calls continue one
 * sequence.
 */
#include "power_sums.h"

#include <stddef.h>

#include "zpoly64.h"

namespace si {

// c must be neither a nor b, as it is cleared before they are read.
void PowerSums::mul(const Poly &a, const Poly &b, Poly &c) {
  const int da = (int)a.size() - 1, db = (int)b.size() - 1;
  c.assign(a.size() + b.size() - 1, 0);
  const size_t w = (size_t)polmul64s_itch(da, db);
  if (W_.size() < w) W_.resize(w);
  polmul64s_scr(a.data(), b.data(), c.data(), da, db, P_.m(), W_.data());
}

PowerSums::PowerSums(const std::vector<int64_t> &mu,
                     const std::vector<int64_t> &w, const Mod &P)
    : P_(P) {
  // Leaves x - mu_k over w_k, then pairs: B_l B_r over N_l B_r + N_r B_l.
  std::vector<Poly> B, N;
  for (size_t k = 0; k < mu.size(); k++) {
    B.push_back({P.neg(mu[k]), 1});
    N.push_back({w[k]});
  }
  Poly x, y;
  while (B.size() > 1) {
    std::vector<Poly> Bu((B.size() + 1) / 2), Nu(Bu.size());
    for (size_t i = 0; i + 1 < B.size(); i += 2) {
      mul(B[i], B[i + 1], Bu[i / 2]);
      mul(N[i], B[i + 1], x);
      mul(N[i + 1], B[i], y);
      if (y.size() > x.size()) x.swap(y);
      for (size_t j = 0; j < y.size(); j++) x[j] = P.add(x[j], y[j]);
      Nu[i / 2] = x;
    }
    // An odd node out moves up a level unchanged.
    if (B.size() % 2) Bu.back() = B.back(), Nu.back() = N.back();
    B.swap(Bu);
    N.swap(Nu);
  }
  B_ = B[0];
  N_ = N[0];
  N_.resize(mu.size(), 0);
}

void PowerSums::next(int n, int64_t *out) {
  if (n <= 0) return;
  const int t = (int)N_.size(), dA = n + t - 1;
  Poly A((size_t)dA + 1, 0);
  for (int j = 0; j < t; j++) A[(size_t)(n + j)] = N_[(size_t)j];
  const size_t wd = (size_t)poldiv64s_itch(dA, t);
  if (W_.size() < wd) W_.resize(wd);
  // Leaves the quotient in A[t..] and the remainder below it. For mu = 2, w = 3, n = 2: 3x^2 over
  // x - 2 gives 3x + 6, so out is 3, 6, and N_ becomes 12.
  poldiv64s_scr(A.data(), B_.data(), dA, t, P_.m(), W_.data());
  for (int i = 0; i < n; i++) out[i] = A[(size_t)(t + n - 1 - i)];
  for (int j = 0; j < t; j++) N_[(size_t)j] = A[(size_t)j];  // x^n N mod B
}

}  // namespace si
