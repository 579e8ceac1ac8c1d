// Deterministic randomness for tests, fuzzers and benchmarks: one splitmix64
// step, and the tests' stream of it whose seed can be overridden with
// ZP_TEST_SEED, with draws biased toward edge values.
#ifndef ZP_TEST_RNG_H
#define ZP_TEST_RNG_H

#include <stdint.h>

#include <cstdlib>

namespace zptest {

constexpr int64_t P63 = INT64_C(9223372036854775783);  // 2^63 - 25, prime
constexpr int64_t P62 = INT64_C(4611686018427387847);  // largest prime < 2^62
constexpr int64_t P50 = INT64_C(1125899906842597);     // largest prime < 2^50
constexpr int64_t P32 = INT64_C(4294967291);           // largest prime < 2^32

// One step of splitmix64 (Steele, Lea and Flood): a Weyl sequence through a
// mixing function, so that any seed, 0 included, gives a good stream.
inline uint64_t splitmix64(uint64_t &state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline uint64_t test_seed(uint64_t fallback) {
  const char *s = std::getenv("ZP_TEST_SEED");
  return s ? std::strtoull(s, nullptr, 0) : fallback;
}

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(test_seed(seed)), seed_(s_) {}
  uint64_t seed() const { return seed_; }
  uint64_t next() { return splitmix64(s_); }
  // Uniform in [0, n) for n > 0 (the bias is irrelevant for tests).
  uint64_t below(uint64_t n) { return next() % n; }
  // A residue in [0, p), one time in four an edge value (0, 1, p-1, p-2).
  int64_t residue(int64_t p) {
    uint64_t k = next();
    if ((k & 3) == 0) {
      static const int64_t off[4] = {0, 1, -1, -2};
      int64_t v = off[(k >> 2) & 3];
      v = v < 0 ? p + v : v;
      return v < p ? v : 0;
    }
    return (int64_t)(next() % (uint64_t)p);
  }
  // A word biased toward all-ones, powers of two and small values.
  uint64_t word() {
    uint64_t k = next();
    switch (k & 7) {
      case 0:
        return ~0ull;
      case 1:
        return 1ull << ((k >> 3) & 63);
      case 2:
        return (k >> 3) & 15;
      case 3:
        return (1ull << ((k >> 3) & 63)) - 1;
      default:
        return next();
    }
  }

 private:
  uint64_t s_, seed_;
};

}  // namespace zptest

#endif
