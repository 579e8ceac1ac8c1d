// Chinese remainders of many integers at once, one prime at a time, with the
// symmetric lift of each: the coefficients of a multi-prime run.
#ifndef SPARSEINTERP_CHINESE_REMAINDER_H
#define SPARSEINTERP_CHINESE_REMAINDER_H

#include <stdint.h>

#include <vector>

#include "bigint.h"

namespace si {

class ChineseRemainder {
 public:
  // n integers, known modulo no prime yet (M = 1).
  explicit ChineseRemainder(size_t n) : c_(n) {}
  // Joins the residues r[k] in [0, p) modulo the prime p, distinct from the
  // primes before.  Returns true when no symmetric lift changed, which
  // needs at least one prime before.  Costs one pass over each integer:
  // the work of K primes grows as K^2 limbs per integer, no more.
  bool add(int64_t p, const std::vector<int64_t> &r);
  size_t size() const { return c_.size(); }
  size_t primes() const { return primes_; }
  // The integer k in (-M/2, M/2] for M the product of the primes.
  Big lift(size_t k) const;

 private:
  Big M_{1}, half_{0};  // the product of the primes, and floor(M / 2)
  std::vector<Big> c_;  // residues in [0, M)
  size_t primes_ = 0;
};

}  // namespace si

#endif
