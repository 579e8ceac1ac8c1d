// Primality, smooth factoring, primitive roots and discrete logarithms.
#include "primes.h"

#include <algorithm>
#include <mutex>

namespace si {

bool is_prime(int64_t n) {
  if (n < 2) return false;
  static const int64_t small[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  for (int64_t q : small) {
    if (n == q) return true;
    if (n % q == 0) return false;
  }
  // The first twelve primes as bases decide every n < 3.18 * 10^23, far
  // beyond 2^63.
  Mod M(n);
  int64_t d = n - 1;
  int s = 0;
  while ((d & 1) == 0) {
    d >>= 1;
    s++;
  }
  for (int64_t a : small) {
    int64_t x = M.pow(a % n, (uint64_t)d);
    if (x == 1 || x == n - 1) continue;
    bool composite = true;
    for (int k = 1; k < s && composite; k++) {
      x = M.mul(x, x);
      if (x == n - 1) composite = false;
    }
    if (composite) return false;
  }
  return true;
}

bool factor_smooth(int64_t n, int64_t bound, std::vector<PrimeFactor> *f,
                   int64_t *rest) {
  f->clear();
  for (int64_t d = 2; d < bound && n > 1; d += (d == 2 ? 1 : 2)) {
    if (d * d > n) {  // what is left is prime
      if (n < bound) {
        f->push_back({n, 1});
        n = 1;
      }
      break;
    }
    if (n % d) continue;
    int e = 0;
    while (n % d == 0) {
      n /= d;
      e++;
    }
    f->push_back({d, e});
  }
  *rest = n;
  return n == 1;
}

int64_t primitive_root(const Mod &p, const std::vector<PrimeFactor> &f) {
  int64_t n = p.m() - 1;
  for (int64_t g = 2; g < p.m(); g++) {
    bool ok = true;
    for (const PrimeFactor &pf : f)
      if (p.pow(g, (uint64_t)(n / pf.q)) == 1) {
        ok = false;
        break;
      }
    if (ok) return g;
  }
  return 1;  // p = 2
}

const std::vector<int64_t> &smooth_primes() {
  static const std::vector<int64_t> list = [] {
    std::vector<int64_t> v;
    for (int e = 50; e <= 62; e++)
      for (int64_t c = 1; c < (INT64_C(1) << (63 - e)); c += 2) {
        int64_t q = (c << e) + 1;
        if (q >= (INT64_C(1) << 62) && is_prime(q)) v.push_back(q);
      }
    std::sort(v.rbegin(), v.rend());
    return v;
  }();
  return list;
}

namespace {

// Primes c * 2^e + 1 in [2^62, 2^63) of one e, largest first.
void primes_of_exponent(int e, std::vector<int64_t> *out) {
  std::vector<int64_t> v;
  const int64_t c0 = (INT64_C(1) << (62 - e)) | 1, c1 = INT64_C(1) << (63 - e);
  for (int64_t c = c0; c < c1; c += 2) {
    const int64_t q = (c << e) + 1;
    if (is_prime(q)) v.push_back(q);
  }
  out->insert(out->end(), v.rbegin(), v.rend());
}

}  // namespace

int64_t further_prime(size_t i) {
  static std::mutex mu;
  static std::vector<int64_t> list;
  static int next_e = 49;  // the exponent of the next group to add
  std::lock_guard<std::mutex> lock(mu);
  if (list.empty()) list = smooth_primes();
  // One group at a time: the run asks for the next prime only once the
  // ones before it did not suffice, so the small groups cost nothing.
  while (i >= list.size() && next_e >= kFurtherPrimeMinExponent)
    primes_of_exponent(next_e--, &list);
  return i < list.size() ? list[i] : 0;
}

int64_t prime_below(int64_t below, const std::vector<int64_t> &avoid) {
  for (int64_t q = below - 1; q > 2; q--)
    if (is_prime(q) && std::find(avoid.begin(), avoid.end(), q) == avoid.end())
      return q;
  return 2;
}

int64_t DiscreteLog::Table::find(const Mod &P, int64_t z) const {
  for (int64_t i = 0; i * m < Q; i++) {
    auto it = std::lower_bound(baby.begin(), baby.end(),
                               std::make_pair(z, INT64_C(0)));
    if (it != baby.end() && it->first == z) return i * m + it->second;
    z = P.mul(z, giant);
  }
  return -1;  // z is not in the subgroup
}

DiscreteLog::DiscreteLog(const Mod &p, int64_t g,
                         const std::vector<PrimeFactor> &f)
    : P_(p), N_(p.m() - 1) {
  int64_t n = p.m() - 1;
  for (const PrimeFactor &pf : f) {
    Part part;
    int64_t qe = 1;
    for (int k = 0; k < pf.e; k++) qe *= pf.q;
    part.cof = n / qe;
    int64_t inv = modinv64s(part.cof % qe, qe);
    part.crt = N_.mul(part.cof % n, inv % n);
    int64_t gp = p.pow(g, (uint64_t)part.cof);  // of order q^e
    int64_t gp_inv = p.inv(gp);
    // Chunk width: the largest w with q^w <= 2^16 (at least one digit).
    int w = 1;
    int64_t Qw = pf.q;
    while (w < pf.e && Qw * pf.q <= (INT64_C(1) << 16)) {
      Qw *= pf.q;
      w++;
    }
    int64_t qoff = 1;
    for (int off = 0; off < pf.e; off += w) {
      int width = std::min(w, pf.e - off);
      int64_t Q = 1, lift = 1;
      for (int k = 0; k < width; k++) Q *= pf.q;
      for (int k = 0; k < pf.e - off - width; k++) lift *= pf.q;
      Chunk c;
      c.lift = lift;
      c.qoff = qoff;
      c.unwind = p.pow(gp_inv, (uint64_t)qoff);
      c.table = -1;
      for (size_t t = 0; t < part.tables.size(); t++)
        if (part.tables[t].Q == Q) c.table = (int)t;
      if (c.table < 0) {
        // gamma = gp^(q^(e - width)) has order exactly Q.
        int64_t gexp = 1;
        for (int k = 0; k < pf.e - width; k++) gexp *= pf.q;
        int64_t gamma = p.pow(gp, (uint64_t)gexp);
        Table T;
        T.Q = Q;
        T.m = Q;
        if (Q > (INT64_C(1) << 16)) {
          T.m = 1;
          while (T.m * T.m < Q) T.m++;
        }
        T.baby.resize((size_t)T.m);
        int64_t x = 1;
        for (int64_t j = 0; j < T.m; j++) {
          T.baby[(size_t)j] = {x, j};
          x = p.mul(x, gamma);
        }
        T.giant = p.inv(x);  // gamma^(-m)
        std::sort(T.baby.begin(), T.baby.end());
        c.table = (int)part.tables.size();
        part.tables.push_back(std::move(T));
      }
      part.chunks.push_back(c);
      qoff *= Q;
    }
    parts_.push_back(std::move(part));
  }
}

int64_t DiscreteLog::log(int64_t v) const {
  int64_t x = 0;
  for (const Part &part : parts_) {
    int64_t h = P_.pow(v, (uint64_t)part.cof);
    int64_t xi = 0;
    for (const Chunk &c : part.chunks) {
      // h = gp^(qoff * y): lifting by q^(e - off - width) lands in the
      // subgroup of order Q, where it is gamma^(y mod Q).
      int64_t z = P_.pow(h, (uint64_t)c.lift);
      int64_t d = part.tables[(size_t)c.table].find(P_, z);
      if (d < 0) return -1;  // v was not a power of g: p - 1 misfactored
      xi += d * c.qoff;
      if (d) h = P_.mul(h, P_.pow(c.unwind, (uint64_t)d));
    }
    x = N_.add(x, N_.mul(xi % N_.m(), part.crt));
  }
  return x;
}

}  // namespace si
