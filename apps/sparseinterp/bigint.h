// A value-semantics wrapper over GMP's mpz_t, for the integer coefficients
// that the Chinese remainder step produces and the inputs that carry them.
#ifndef SPARSEINTERP_BIGINT_H
#define SPARSEINTERP_BIGINT_H

#include <gmp.h>
#include <stdint.h>

#include <string>

namespace si {

class Big {
 public:
  Big() { mpz_init(v_); }
  explicit Big(int64_t x) {
    mpz_init(v_);
    set_si64(x);
  }
  Big(const Big &o) { mpz_init_set(v_, o.v_); }
  Big(Big &&o) noexcept {
    mpz_init(v_);
    mpz_swap(v_, o.v_);
  }
  Big &operator=(const Big &o) {
    mpz_set(v_, o.v_);
    return *this;
  }
  Big &operator=(Big &&o) noexcept {
    mpz_swap(v_, o.v_);
    return *this;
  }
  ~Big() { mpz_clear(v_); }

  // Parses an optionally signed decimal integer; false on anything else.
  bool parse(const std::string &s) {
    size_t i = (s.size() > 0 && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); k++)
      if (s[k] < '0' || s[k] > '9') return false;
    return mpz_set_str(v_, s.c_str() + (s[0] == '+' ? 1 : 0), 10) == 0;
  }
  void set_si64(int64_t x) {
    // mpz_set_si takes a long, which is 64 bits on this platform.
    mpz_set_si(v_, (long)x);
  }
  // The residue in [0, m) of this value modulo m > 0.
  int64_t mod(int64_t m) const {
    return (int64_t)mpz_fdiv_ui(v_, (unsigned long)m);
  }
  bool is_zero() const { return mpz_sgn(v_) == 0; }
  bool fits_int64() const { return mpz_fits_slong_p(v_) != 0; }
  int64_t to_int64() const { return (int64_t)mpz_get_si(v_); }
  std::string str() const {
    std::string s(mpz_sizeinbase(v_, 10) + 2, '\0');
    mpz_get_str(&s[0], 10, v_);
    s.resize(std::char_traits<char>::length(s.c_str()));
    return s;
  }
  bool operator==(const Big &o) const { return mpz_cmp(v_, o.v_) == 0; }
  bool operator!=(const Big &o) const { return mpz_cmp(v_, o.v_) != 0; }

  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }

 private:
  mpz_t v_;
};

}  // namespace si

#endif
