// Determinant black boxes: the symbolic matrix is filled from the point and
// reduced by Gaussian elimination modulo p, O(N^3) products and N inverses
// per evaluation.
#include <algorithm>

#include "blackbox.h"

namespace si {

namespace {

class DetEvaluator : public Evaluator {
 public:
  DetEvaluator(DetFamily f, int N, const Mod &p)
      : f_(f), N_(N), p_(p), a_((size_t)N * N) {}

  int64_t eval(const int64_t *x) override {
    const int N = N_;
    const Mod &P = p_;
    for (int i = 0; i < N; i++)
      for (int j = 0; j < N; j++) {
        int64_t v = 0;
        switch (f_) {
          case DetFamily::kToeplitz:
            v = x[i > j ? i - j : j - i];
            break;
          case DetFamily::kCirculant:
            v = x[((j - i) % N + N) % N];
            break;
          case DetFamily::kGeneric:
            v = x[i * N + j];
            break;
          case DetFamily::kVandermonde:
            v = P.pow(x[i], (uint64_t)j);
            break;
        }
        at(i, j) = v;
      }
    int64_t det = 1;
    for (int c = 0; c < N; c++) {
      int r = c;
      while (r < N && at(r, c) == 0) r++;
      if (r == N) return 0;
      if (r != c) {
        for (int k = c; k < N; k++) std::swap(at(r, k), at(c, k));
        det = P.neg(det);
      }
      det = P.mul(det, at(c, c));
      int64_t inv = P.inv(at(c, c));
      for (int i = c + 1; i < N; i++) {
        if (at(i, c) == 0) continue;
        int64_t f = P.neg(P.mul(at(i, c), inv));
        for (int k = c + 1; k < N; k++)
          at(i, k) = P.add(at(i, k), P.mul(f, at(c, k)));
      }
    }
    return det;
  }

 private:
  int64_t &at(int i, int j) { return a_[(size_t)i * N_ + j]; }
  DetFamily f_;
  int N_;
  Mod p_;
  std::vector<int64_t> a_;
};

class DetBox : public BlackBox {
 public:
  DetBox(DetFamily f, int N) : f_(f), N_(N) {
    const char *fam[] = {"toeplitz", "circulant", "generic", "vandermonde"};
    what_ = std::string("det:") + fam[(int)f] + ":" + std::to_string(N);
    count_terms();
    if (f == DetFamily::kGeneric) {
      for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
          names_.push_back("x" + std::to_string(i) + "_" + std::to_string(j));
          bounds_.push_back(2);
        }
      return;
    }
    for (int k = 0; k < N; k++) {
      names_.push_back("x" + std::to_string(k));
      switch (f) {
        // x_k fills 2(N - k) places (N on the diagonal), at most one per row.
        case DetFamily::kToeplitz:
          bounds_.push_back(std::min(N, 2 * (N - k)) + 1);
          break;
        case DetFamily::kCirculant:
          bounds_.push_back(N + 1);
          break;
        default:
          bounds_.push_back(N);
          break;  // exponents 0 .. N-1
      }
    }
  }
  std::string describe() const override { return what_; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return std::unique_ptr<Evaluator>(new DetEvaluator(f_, N_, p));
  }

 private:
  // N! terms exactly for the generic and Vandermonde matrices (every
  // permutation gives its own monomial); for the two with repeated entries,
  // at most N! and at most the C(2N - 1, N) monomials of degree N in N
  // variables.  Saturates at UINT64_MAX.
  void count_terms() {
    u128 fact = 1, binom = 1;
    for (int k = 1; k <= N_ && fact <= UINT64_MAX; k++) fact *= (u128)k;
    for (int k = 1; k <= N_ && binom <= UINT64_MAX; k++)
      binom = binom * (u128)(N_ - 1 + k) / (u128)k;  // C(N - 1 + k, k)
    const u128 sat = UINT64_MAX;
    if (f_ == DetFamily::kGeneric || f_ == DetFamily::kVandermonde) {
      terms_.count = (uint64_t)std::min(fact, sat);
      terms_.exact = true;
    } else {
      terms_.count = (uint64_t)std::min(std::min(fact, binom), sat);
    }
  }

  DetFamily f_;
  int N_;
  std::string what_;
};

}  // namespace

std::unique_ptr<BlackBox> make_det_box(DetFamily family, int N) {
  return std::unique_ptr<BlackBox>(new DetBox(family, N));
}

}  // namespace si
