// Primality of the modulus, for the routines that need a field: the library
// exports no test of its own and misbehaves (or traps) for p not prime.
#include <zpoly64.h>

#include <atomic>
#include <string>

#include "extension.h"

namespace zpy {

namespace {

// Miller-Rabin to these bases is exact for every n < 2^64.
constexpr uint64_t kBases[] = {2,      325,     9375,      28178,
                               450775, 9780504, 1795265022};

bool strong_probable_prime(uint64_t n, uint64_t base) {
  uint64_t a = base % n;
  if (a == 0) return true;
  uint64_t d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    s++;
  }
  uint64_t x = 1;
  for (uint64_t b = a, e = d; e != 0; e >>= 1) {
    if (e & 1) x = mulmod64(x, b, n);
    b = mulmod64(b, b, n);
  }
  if (x == 1 || x == n - 1) return true;
  for (int i = 1; i < s; i++) {
    x = mulmod64(x, x, n);
    if (x == n - 1) return true;
  }
  return false;
}

// The last primes seen, so that a session working modulo one prime pays for
// the test once (a test costs microseconds, a small product less).
constexpr int kCacheSlots = 16;
std::atomic<uint64_t> known_primes[kCacheSlots];

}  // namespace

bool is_prime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t q : {2u, 3u, 5u, 7u, 11u, 13u, 17u, 19u, 23u, 29u, 31u, 37u}) {
    if (n % q == 0) return n == q;
  }
  std::atomic<uint64_t> &slot = known_primes[n % kCacheSlots];
  if (slot.load(std::memory_order_relaxed) == n) return true;
  for (uint64_t base : kBases) {
    if (!strong_probable_prime(n, base)) return false;
  }
  slot.store(n, std::memory_order_relaxed);
  return true;
}

void check_modulus(int64_t p) {
  if (p < 2) {
    throw py::value_error("modulus p = " + std::to_string(p) +
                          " is out of range [2, 2^63 - 1]");
  }
}

void check_field(int64_t p, const char *what) {
  check_modulus(p);
  if (!is_prime(static_cast<uint64_t>(p))) {
    throw py::value_error(std::string(what) + " needs a prime modulus; p = " +
                          std::to_string(p) + " is not prime");
  }
}

void bind_checks(py::module_ &m) {
  m.def(
      "is_prime", [](uint64_t n) { return is_prime(n); }, py::arg("n"),
      "True if n is prime (deterministic Miller-Rabin, any n < 2^64).");
  m.def("check_modulus", &check_modulus, py::arg("p"),
        "ValueError unless 2 <= p <= 2^63 - 1.");
}

}  // namespace zpy
