// Shared pieces of the fuzz targets: decoding the fuzzer's bytes into valid
// arguments, exactly sized arrays (so AddressSanitizer flags a single word
// read or written past a stated size), plain reference arithmetic, and the
// check that turns a wrong result into a crash libFuzzer reports.
#ifndef ZP_FUZZ_COMMON_H
#define ZP_FUZZ_COMMON_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "zpoly64.h"

#define FUZZ_CHECK(cond)                                                  \
  do {                                                                    \
    if (!(cond)) {                                                        \
      fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, \
              __LINE__);                                                  \
      abort();                                                            \
    }                                                                     \
  } while (0)

// Some routines print progress or failure lines; they would bury libFuzzer's
// own output, so standard output goes to /dev/null once at start-up.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

namespace zpfuzz {

typedef unsigned __int128 u128;

// Miller-Rabin with bases that decide every n < 2^64.
inline bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t q : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37})
    if (n % q == 0) return n == q;
  uint64_t d = n - 1;
  int r = 0;
  while ((d & 1) == 0) d >>= 1, r++;
  for (uint64_t a : {2, 325, 9375, 28178, 450775, 9780504, 1795265022}) {
    uint64_t x = 1, b = a % n, e = d;
    if (b == 0) continue;
    for (; e; e >>= 1, b = (uint64_t)((u128)b * b % n))
      if (e & 1) x = (uint64_t)((u128)x * b % n);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int i = 1; i < r && composite; i++) {
      x = (uint64_t)((u128)x * x % n);
      if (x == n - 1) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

// The fuzzer's bytes as a stream; past the end every read gives zeros.
class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
  uint8_t u8() {
    if (n_ == 0) return 0;
    n_--;
    return *p_++;
  }
  uint64_t u64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v |= (uint64_t)u8() << (8 * i);
    return v;
  }
  bool flag() { return u8() & 1; }
  // An integer in [lo, hi].
  int range(int lo, int hi) {
    return lo + (int)(u8() % (unsigned)(hi - lo + 1));
  }
  // A word, one time in two an edge value: all ones, a power of two, one
  // below a power of two, or a small value.
  uint64_t word() {
    uint8_t s = u8();
    unsigned k = (s >> 3) & 63;
    switch (s & 7) {
      case 0:
        return ~(uint64_t)0;
      case 1:
        return (uint64_t)1 << k;
      case 2:
        return ((uint64_t)1 << k) - 1;
      case 3:
        return k;
      default:
        return u64();
    }
  }
  // A prime modulus: mostly from a small table spanning 2 to 2^63 - 25,
  // sometimes the next prime after a decoded value of 2 to 63 bits, so that
  // every normalising shift of the pre-inverted modulus is reached.
  int64_t prime() {
    static const int64_t table[] = {2,
                                    3,
                                    5,
                                    7,
                                    101,
                                    65537,
                                    INT64_C(4294967291),
                                    INT64_C(1125899906842597),
                                    INT64_C(4611686018427387847),
                                    INT64_C(9223372036854775783)};
    const size_t n = sizeof table / sizeof table[0];
    uint8_t s = u8();
    if (s < 200) return table[s % n];
    unsigned bits = 2 + u8() % 62;
    uint64_t v = (u64() >> (64 - bits)) | ((uint64_t)1 << (bits - 1));
    while (!is_prime(v)) v++;
    return v < ((uint64_t)1 << 63) ? (int64_t)v : table[n - 1];
  }
  // A residue in [0, p), often 0, 1, p - 1, p - 2 or (p - 1) / 2.
  int64_t residue(int64_t p) {
    uint8_t s = u8();
    switch (s & 7) {
      case 0:
        return 0;
      case 1:
        return 1 % p;
      case 2:
        return p - 1;
      case 3:
        return p > 2 ? p - 2 : 0;
      case 4:
        return (p - 1) / 2;
      default:
        return (int64_t)(u64() % (uint64_t)p);
    }
  }
  int64_t nonzero(int64_t p) {
    int64_t r = residue(p);
    return r != 0 ? r : 1;
  }
  size_t left() const { return n_; }

 private:
  const uint8_t *p_;
  size_t n_;
};

// n words on the heap, exactly: AddressSanitizer's redzones sit directly
// before word 0 and after word n - 1 (n = 0 gives a region with no word).
class Arr {
 public:
  explicit Arr(long n) : n_(n > 0 ? (size_t)n : 0) {
    p_ = static_cast<int64_t *>(malloc(n_ * sizeof(int64_t)));
    if (!p_) abort();
  }
  Arr(long n, const std::vector<int64_t> &init) : Arr(n) {
    for (size_t i = 0; i < n_ && i < init.size(); i++) p_[i] = init[i];
  }
  ~Arr() { free(p_); }
  Arr(const Arr &) = delete;
  Arr &operator=(const Arr &) = delete;
  int64_t *p() { return p_; }
  int64_t &operator[](size_t i) { return p_[i]; }
  size_t size() const { return n_; }
  std::vector<int64_t> vec(long n) const {
    return std::vector<int64_t>(p_, p_ + (n > 0 ? n : 0));
  }

 private:
  size_t n_;
  int64_t *p_;
};

// ---- reference arithmetic: short, slow and obviously right --------------

inline int64_t rmul(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
}
inline int64_t radd(int64_t a, int64_t b, int64_t p) {
  return (int64_t)(((u128)a + (u128)b) % (u128)p);
}
inline int64_t rsub(int64_t a, int64_t b, int64_t p) {
  return a >= b ? a - b : (int64_t)((u128)a + (u128)p - (u128)b);
}
inline int64_t rpow(int64_t a, uint64_t n, int64_t p) {
  int64_t r = 1 % p;
  for (; n; n >>= 1, a = rmul(a, a, p))
    if (n & 1) r = rmul(r, a, p);
  return r;
}
// Inverse by Fermat's little theorem (p prime, a nonzero).
inline int64_t rinv(int64_t a, int64_t p) {
  return rpow(a, (uint64_t)p - 2, p);
}

typedef std::vector<int64_t> Poly;  // coefficients, trimmed or not

// Degree: the largest index with a nonzero coefficient, or -1.
inline int rdeg(const Poly &a) {
  int d = (int)a.size() - 1;
  while (d >= 0 && a[d] == 0) d--;
  return d;
}
inline Poly rtrim(Poly a) {
  a.resize((size_t)(rdeg(a) + 1));
  return a;
}
inline Poly rpmul(const Poly &a, const Poly &b, int64_t p) {
  if (a.empty() || b.empty()) return Poly();
  Poly c(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++)
      c[i + j] = radd(c[i + j], rmul(a[i], b[j], p), p);
  return c;
}
inline Poly rpadd(const Poly &a, const Poly &b, int64_t p) {
  Poly c(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < c.size(); i++)
    c[i] = radd(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0, p);
  return c;
}
inline Poly rpsub(const Poly &a, const Poly &b, int64_t p) {
  Poly c(a.size() > b.size() ? a.size() : b.size(), 0);
  for (size_t i = 0; i < c.size(); i++)
    c[i] = rsub(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0, p);
  return c;
}
// Remainder of a by b (b nonzero), by schoolbook long division.
inline Poly rpmod(Poly a, const Poly &b0, int64_t p) {
  Poly b = rtrim(b0);
  int db = (int)b.size() - 1;
  int64_t u = rinv(b[db], p);
  for (int i = rdeg(a); i >= db; i--) {
    int64_t q = rmul(a[i], u, p);
    for (int j = 0; j <= db; j++)
      a[i - db + j] = rsub(a[i - db + j], rmul(q, b[j], p), p);
  }
  if ((int)a.size() > db) a.resize((size_t)db);
  return rtrim(a);
}
inline bool rpeq(const Poly &a, const Poly &b) { return rtrim(a) == rtrim(b); }
// Monic form of a nonzero polynomial.
inline Poly rmonic(Poly a, int64_t p) {
  a = rtrim(a);
  if (a.empty()) return a;
  int64_t u = rinv(a.back(), p);
  for (auto &c : a) c = rmul(c, u, p);
  return a;
}
// Monic gcd by Euclid's algorithm (the zero polynomial when both are zero).
inline Poly rgcd(Poly a, Poly b, int64_t p) {
  a = rtrim(a);
  b = rtrim(b);
  while (!b.empty()) {
    Poly r = rpmod(a, b, p);
    a = b;
    b = r;
  }
  return rmonic(a, p);
}
// A polynomial of degree d with coefficients from the input; the top one
// is made nonzero when `proper` (the usual contract of the routines).  One
// time in four every coefficient is the same residue: all p - 1 gives the
// largest high words, which the delayed reductions must survive.
inline Poly rand_poly(Input &in, int d, int64_t p, bool proper) {
  Poly a((size_t)(d + 1));
  bool uniform = (in.u8() & 3) == 0;
  int64_t c = uniform ? in.residue(p) : 0;
  for (int i = 0; i <= d; i++) a[i] = uniform ? c : in.residue(p);
  if (proper && d >= 0 && a[d] == 0) a[d] = 1;
  return a;
}

}  // namespace zpfuzz

#endif
