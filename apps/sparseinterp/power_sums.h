// Power sums s_i = sum_k w_k mu_k^i, block after block: with
// B = prod (x - mu_k) and N = sum_k w_k B / (x - mu_k),
// sum_i s_i x^-(i+1) = N / B, so the next n sums, reversed, are the
// quotient of x^n N by B, and the remainder is the numerator of the sums
// from n on (w_k mu_k^n in place of w_k).  B and the first N come up the
// product tree (N = N_l B_r + N_r B_l at each node), O(M(t) log t) once;
// each block is then one division, O(M(n + t)), where summing term by
// term costs n t.
#ifndef SPARSEINTERP_POWER_SUMS_H
#define SPARSEINTERP_POWER_SUMS_H

#include <stdint.h>

#include <vector>

#include "modarith.h"

namespace si {

class PowerSums {
 public:
  // The nodes mu and the weights w (residues, t of each, t >= 1).
  PowerSums(const std::vector<int64_t> &mu, const std::vector<int64_t> &w,
            const Mod &P);
  // out[i] = s_(a + i) for i < n, a the sums already given.
  void next(int n, int64_t *out);

 private:
  typedef std::vector<int64_t> Poly;
  Mod P_;
  Poly B_, N_;              // N has t words
  std::vector<int64_t> W_;  // scratch of the fast routines
  void mul(const Poly &a, const Poly &b, Poly &c);
};

}  // namespace si

#endif
