// Residue arithmetic for the application's own loops: probes, elimination,
// logarithms.  The library's scalar routines cost one call each; these are
// inline, so a probe costs a few multiplications and no calls.
#ifndef SPARSEINTERP_MODARITH_H
#define SPARSEINTERP_MODARITH_H

#include <stdint.h>

#include "zpoly64.h"

namespace si {

typedef unsigned __int128 u128;

// Arithmetic modulo one m in [1, 2^63), residues held in int64_t in [0, m)
// like the library's.  Products are reduced with a pre-inverted, normalised
// divisor (the 2/1 division step of Moller and Granlund): two
// multiplications and two corrections instead of a hardware division.
class Mod {
 public:
  Mod() = default;
  explicit Mod(int64_t m) : m_(m) {
    shift_ = __builtin_clzll((uint64_t)m);
    dn_ = (uint64_t)m << shift_;
    // floor((2^128 - 1) / dn) - 2^64, made once; the only division here.
    u128 num = ((u128)~dn_ << 64) | ~(uint64_t)0;
    inv_ = (uint64_t)(num / dn_);
  }
  int64_t m() const { return m_; }

  int64_t add(int64_t a, int64_t b) const {
    int64_t s = (a - m_) + b;  // in [-m, m - 2]: the sign says whether to add m
    return s < 0 ? s + m_ : s;
  }
  int64_t sub(int64_t a, int64_t b) const {
    int64_t s = a - b;
    return s < 0 ? s + m_ : s;
  }
  int64_t neg(int64_t a) const { return a == 0 ? 0 : m_ - a; }

  // (hi:lo) mod m for hi < m.
  int64_t reduce(uint64_t hi, uint64_t lo) const {
    // m < 2^63, so shift >= 1 and the shifted value is below dn * 2^64.
    uint64_t u1 = (hi << shift_) | (lo >> (64 - shift_));
    uint64_t u0 = lo << shift_;
    u128 q = (u128)inv_ * u1 + (((u128)u1 << 64) | u0);
    uint64_t q1 = (uint64_t)(q >> 64) + 1, q0 = (uint64_t)q;
    uint64_t r = u0 - q1 * dn_;
    if (r > q0) r += dn_;
    if (r >= dn_) r -= dn_;
    return (int64_t)(r >> shift_);
  }
  // a * b mod m for residues: the high word of the product is below m/2.
  int64_t mul(int64_t a, int64_t b) const {
    u128 t = (u128)(uint64_t)a * (uint64_t)b;
    return reduce((uint64_t)(t >> 64), (uint64_t)t);
  }
  int64_t pow(int64_t a, uint64_t e) const {
    int64_t r = 1 % m_;
    while (e) {
      if (e & 1) r = mul(r, a);
      e >>= 1;
      if (e) a = mul(a, a);
    }
    return r;
  }
  // Inverse of a, 0 when none exists.
  int64_t inv(int64_t a) const { return modinv64s(a, m_); }

  // Shoup's product by a fixed factor w: precompute wq = floor(w 2^64 / m);
  // then a w - floor(a wq / 2^64) m lies in [0, 2m) for any a < 2^64.
  int64_t shoup_pre(int64_t w) const {
    return (int64_t)((((u128)(uint64_t)w) << 64) / (uint64_t)m_);
  }
  int64_t mul_shoup(int64_t a, int64_t w, int64_t wq) const {
    uint64_t q = (uint64_t)(((u128)(uint64_t)a * (uint64_t)wq) >> 64);
    uint64_t r = (uint64_t)a * (uint64_t)w - q * (uint64_t)m_;
    return (int64_t)(r >= (uint64_t)m_ ? r - (uint64_t)m_ : r);
  }

 private:
  int64_t m_ = 1;
  int shift_ = 0;
  uint64_t dn_ = 0, inv_ = 0;
};

}  // namespace si

#endif
