// Primes with smooth p - 1: primality, factoring p - 1, primitive roots and
// Pohlig-Hellman discrete logarithms, which turn the roots of the recurrence
// back into Kronecker exponents.
#ifndef SPARSEINTERP_PRIMES_H
#define SPARSEINTERP_PRIMES_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "modarith.h"

namespace si {

struct PrimeFactor {
  int64_t q;  // prime
  int e;      // exponent
};

// Deterministic Miller-Rabin for 0 <= n < 2^63.
bool is_prime(int64_t n);

// Trial division of n >= 1 by every prime below `bound`.  Returns true when
// n factors completely over them; otherwise *rest receives the cofactor
// that holds the larger prime factors.
bool factor_smooth(int64_t n, int64_t bound, std::vector<PrimeFactor> *f,
                   int64_t *rest);

// The smallest primitive root of the prime p, given the factors of p - 1.
int64_t primitive_root(const Mod &p, const std::vector<PrimeFactor> &f);

// Primes c * 2^e + 1 in [2^62, 2^63) with e >= 50 and c odd, largest first:
// the further primes of a multi-prime run, all with smooth p - 1.
const std::vector<int64_t> &smooth_primes();

// Further primes without end in sight: smooth_primes() first, then the
// primes c * 2^e + 1 in [2^62, 2^63) for e = 49, 48, ... down to
// kFurtherPrimeMinExponent, each e's largest first; 0 past the last (more
// than 6000 in all).  Every p - 1 factors below 2^20 (c < 2^18).  Made
// lazily, one e at a time; thread-safe.
constexpr int kFurtherPrimeMinExponent = 45;
int64_t further_prime(size_t i);

// The largest prime below `below` that is not in `avoid`.
int64_t prime_below(int64_t below, const std::vector<int64_t> &avoid);

// Discrete logarithms to the base of a primitive root g modulo p, by
// Pohlig-Hellman over the prime powers q^e of p - 1.  Each prime power is
// solved a chunk of digits at a time (q^w <= 2^16 per chunk) with a
// baby-step giant-step table made once, so one logarithm costs about
// sum over the parts of (log2 p + e^2 log2 q / (2w)) products.
class DiscreteLog {
 public:
  DiscreteLog(const Mod &p, int64_t g, const std::vector<PrimeFactor> &f);
  // x in [0, p - 1) with g^x = v, for v in [1, p).
  int64_t log(int64_t v) const;

 private:
  struct Table {  // logarithms in the subgroup of order Q, generator gamma
    int64_t Q = 0, m = 0, giant = 0;                // giant = gamma^(-m)
    std::vector<std::pair<int64_t, int64_t>> baby;  // (gamma^j, j), sorted
    int64_t find(const Mod &P, int64_t z) const;
  };
  struct Chunk {
    int64_t lift;    // exponent q^(e - offset - width)
    int64_t qoff;    // q^offset
    int64_t unwind;  // g_part^(-q^offset)
    int table;       // index into tables
  };
  struct Part {
    int64_t cof;  // (p - 1) / q^e
    int64_t crt;  // CRT coefficient modulo p - 1
    std::vector<Chunk> chunks;
    std::vector<Table> tables;
  };
  Mod P_, N_;  // modulo p and modulo p - 1
  std::vector<Part> parts_;
};

}  // namespace si

#endif
