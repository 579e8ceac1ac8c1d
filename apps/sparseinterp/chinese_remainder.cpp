// The incremental Chinese remainder step.
#include "chinese_remainder.h"

#include "modarith.h"

namespace si {

bool ChineseRemainder::add(int64_t p, const std::vector<int64_t> &r) {
  const int64_t Minv = modinv64s(M_.mod(p), p);
  bool same = primes_ > 0;
  for (size_t k = 0; k < c_.size(); k++) {
    // c += M * ((r - c) / M mod p): c stays in [0, M p).
    Big &c = c_[k];
    const int64_t delta = sub64s(r[k], c.mod(p), p);
    const int64_t u = mul64s(delta, Minv, p);
    // The lift keeps its value exactly when a lift at most M/2 gains
    // nothing, and one above M/2 (the negative c - M) gains M (p - 1).
    if (same) same = mpz_cmp(c.get(), half_.get()) <= 0 ? u == 0 : u == p - 1;
    if (u) mpz_addmul_ui(c.get(), M_.get(), (unsigned long)u);
  }
  mpz_mul_ui(M_.get(), M_.get(), (unsigned long)p);
  mpz_fdiv_q_2exp(half_.get(), M_.get(), 1);
  primes_++;
  return same;
}

Big ChineseRemainder::lift(size_t k) const {
  Big v = c_[k];
  if (mpz_cmp(v.get(), half_.get()) > 0) mpz_sub(v.get(), v.get(), M_.get());
  return v;
}

}  // namespace si
