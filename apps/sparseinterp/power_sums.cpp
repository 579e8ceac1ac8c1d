#include "power_sums.h"

#include <algorithm>

#include "zpoly64.h"

namespace si {

void PowerSums::mul(const Poly &a, const Poly &b, Poly &c) {
  const int da = (int)a.size() - 1, db = (int)b.size() - 1;
  c.assign(a.size() + b.size() - 1, 0);
  const size_t w = (size_t)polmul64s_itch(da, db);
  if (W_.size() < w) W_.resize(w);
  polmul64s_scr(a.data(), b.data(), c.data(), da, db, P_.m(), W_.data());
}

PowerSums::PowerSums(const std::vector<int64_t> &mu, const Mod &P) : P_(P) {
  std::vector<Poly> level;
  for (int64_t m : mu) level.push_back({P.neg(m), 1});
  B_.push_back(level);
  while (B_.back().size() > 1) {
    const std::vector<Poly> &below = B_.back();
    std::vector<Poly> up((below.size() + 1) / 2);
    for (size_t i = 0; i + 1 < below.size(); i += 2)
      mul(below[i], below[i + 1], up[i / 2]);
    if (below.size() % 2) up.back() = below.back();
    B_.push_back(std::move(up));
  }
}

void PowerSums::sums(const int64_t *w, int n, int64_t *out) {
  const size_t t = B_[0].size();
  if (n <= 0) return;
  if (t == 0) {
    std::fill(out, out + n, 0);
    return;
  }
  // N up the tree: at a leaf the weight, then N_l B_r + N_r B_l.
  std::vector<Poly> N(t);
  for (size_t k = 0; k < t; k++) N[k] = {w[k]};
  Poly x, y;
  for (size_t l = 0; l + 1 < B_.size(); l++) {
    const std::vector<Poly> &B = B_[l];
    std::vector<Poly> up((N.size() + 1) / 2);
    for (size_t i = 0; i + 1 < N.size(); i += 2) {
      mul(N[i], B[i + 1], x);
      mul(N[i + 1], B[i], y);
      if (y.size() > x.size()) x.swap(y);
      for (size_t j = 0; j < y.size(); j++) x[j] = P_.add(x[j], y[j]);
      up[i / 2] = x;
    }
    if (N.size() % 2) up.back() = N.back();
    N.swap(up);
  }
  // x^n N divided by B (degree t, monic): the quotient is the sums,
  // highest index first.
  const Poly &root = B_.back()[0];
  const int dA = n + (int)t - 1;
  Poly A((size_t)dA + 1, 0);
  for (size_t j = 0; j < N[0].size() && j < t; j++) A[(size_t)n + j] = N[0][j];
  const size_t wd = (size_t)poldiv64s_itch(dA, (int)t);
  if (W_.size() < wd) W_.resize(wd);
  poldiv64s_scr(A.data(), root.data(), dA, (int)t, P_.m(), W_.data());
  for (int i = 0; i < n; i++) out[i] = A[t + (size_t)(n - 1 - i)];
}

}  // namespace si
