// Power sums s_i = sum_k w_k mu_k^i for i < n, many at once: with
// B = prod (x - mu_k) and N = sum_k w_k B / (x - mu_k),
// sum_i s_i x^-(i+1) = N / B, so the s_i, reversed, are the quotient of
// x^n N by B.  N comes up the product tree of B (N = N_l B_r + N_r B_l at
// each node), so a block of n sums costs the tree's products and one
// division, O(M(t) log t + M(n + t)), where summing term by term costs n t.
#ifndef SPARSEINTERP_POWER_SUMS_H
#define SPARSEINTERP_POWER_SUMS_H

#include <stdint.h>

#include <vector>

#include "modarith.h"

namespace si {

class PowerSums {
 public:
  // The nodes mu (residues); the tree of B is made once.
  PowerSums(const std::vector<int64_t> &mu, const Mod &P);
  // out[i] = sum_k w[k] mu_k^i for i < n.
  void sums(const int64_t *w, int n, int64_t *out);

 private:
  typedef std::vector<int64_t> Poly;
  Mod P_;
  std::vector<std::vector<Poly>> B_;  // levels of the tree, leaves first
  std::vector<int64_t> W_;            // scratch of the fast routines
  void mul(const Poly &a, const Poly &b, Poly &c);
};

}  // namespace si

#endif
