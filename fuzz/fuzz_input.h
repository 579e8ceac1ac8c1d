// Decoding the fuzzer's bytes into valid arguments: words, flags and ranges,
// primes, residues biased toward the edges, and polynomials of a stated
// degree.  Past the end of the input every read gives zeros, so any input
// decodes to something.
#ifndef ZP_FUZZ_INPUT_H
#define ZP_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "residue_ref.h"

namespace zpfuzz {

class Input {
 public:
  Input(const uint8_t *data, size_t size) : p_(data), n_(size) {}
  uint8_t u8() {
    if (n_ == 0) return 0;
    n_--;
    return *p_++;
  }
  uint64_t u64() { return take(8); }
  // k <= 8 bytes, little-endian.
  uint64_t take(int k) {
    uint64_t v = 0;
    for (int i = 0; i < k; i++) v |= (uint64_t)u8() << (8 * i);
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
  // n words from word().
  void words(uint64_t *w, size_t n) {
    for (size_t i = 0; i < n; i++) w[i] = word();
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
    while (!zptest::ref_is_prime(v)) v++;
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
  // A polynomial of degree d (d + 1 coefficients, none when d < 0); the top
  // one is made nonzero when `proper` (the usual contract of the routines).
  // One time in four every coefficient is the same residue: all p - 1 gives
  // the largest high words, which the delayed reductions must survive.
  std::vector<int64_t> poly(int d, int64_t p, bool proper) {
    std::vector<int64_t> a((size_t)(d + 1));
    bool uniform = (u8() & 3) == 0;
    int64_t c = uniform ? residue(p) : 0;
    for (int i = 0; i <= d; i++) a[(size_t)i] = uniform ? c : residue(p);
    if (proper && d >= 0 && a[(size_t)d] == 0) a[(size_t)d] = 1;
    return a;
  }
  size_t left() const { return n_; }

 private:
  const uint8_t *p_;
  size_t n_;
};

}  // namespace zpfuzz

#endif
