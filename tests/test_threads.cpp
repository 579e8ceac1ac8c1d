// Every reentrant routine (all but rand64s, polsplit64s and polroots64s)
// runs from 8 threads at once, each on its own arrays, and every thread's
// results must equal the same work done on one thread.  Hidden shared state
// (a static scratch buffer, a cached record) shows up as a wrong result here
// and as a data race under ThreadSanitizer (the tsan preset runs this file).
// The print routines are left out: they only write to standard output, and
// every call below stays inside the contracts, so nothing is printed.  A
// second test has several threads in the zero-divide trap at once (made to
// return), whose one store, to __int128junk, must be no data race either.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rng.h"
#include "zpoly64.h"

namespace {

using Digest = std::vector<uint64_t>;
using Vec = std::vector<int64_t>;

void put(Digest &d, const Vec &v, long n) {
  for (long i = 0; i < n; i++) d.push_back((uint64_t)v[(size_t)i]);
}
void put(Digest &d, const UINT64 *w, int n) { d.insert(d.end(), w, w + n); }

Vec poly(zptest::Rng &rng, int deg, int64_t p) {
  Vec a((size_t)(deg + 1));
  for (auto &c : a) c = rng.residue(p);
  if (deg >= 0 && a[(size_t)deg] == 0) a[(size_t)deg] = 1;
  return a;
}

void scalars(zptest::Rng &rng, int64_t p, Digest &d) {
  for (int i = 0; i < 16; i++) {
    int64_t a = rng.residue(p), b = rng.residue(p);
    UINT64 m = rng.word() | 1, x = rng.word(), y = rng.word() % m;
    d.push_back((uint64_t)add64s(a, b, p));
    d.push_back((uint64_t)sub64s(a, b, p));
    d.push_back((uint64_t)neg64s(a, p));
    d.push_back((uint64_t)mul64s(a, b, p));
    d.push_back(mulmod64(x, y, m));
    d.push_back((uint64_t)modinv64s(a, p));
    d.push_back((uint64_t)powmod64s(a, (int64_t)rng.next() >> 1, p));
    d.push_back((uint64_t)min32s((int)a, (int)b));
    d.push_back((uint64_t)max32s((int)a, (int)b));
    RECIP R = recip1(m);
    put(d, &R.shift, 4);
    d.push_back(mulrec64(x, y, R));
    UINT64 u[2] = {x, y};
    rec128(u, R);
    put(d, u, 2);
    {
      d.push_back((uint64_t)VSadd64s(a, b, p));
      d.push_back((uint64_t)VSsub64s(a, b, p));
      d.push_back((uint64_t)VSneg64s(a, p));
      d.push_back((uint64_t)VSmul64s(a, b, p));
    }
  }
}

void wide(zptest::Rng &rng, Digest &d) {
  for (int i = 0; i < 16; i++) {
    UINT64 r[4], b[4], a2[2], b2[2];
    for (auto &w : r) w = rng.word();
    for (auto &w : b) w = rng.word();
    for (auto &w : a2) w = rng.word();
    for (auto &w : b2) w = rng.word();
    UINT64 x = rng.word(), y = rng.word();
    {
      add128(r, b), sub128(r, b + 2), put(d, r, 2);
      mul128(r, x, y), fma128(r, y, x), fms128(r, x, x), put(d, r, 2);
      add256(r, b), sub256(r, b), put(d, r, 4);
      mul256(r, a2, b2), put(d, r, 4);
      fma256(r, a2, b2), fms256(r, b2, b2), put(d, r, 4);
      mul256i(r, x, y, y, x), put(d, r, 4);
    }
    // Divisor D = (b[1] | 1 : b[0]) and a dividend whose upper half is
    // below D (a[3] < D's high word), so every quotient fits 128 bits.
    UINT64 D[2] = {b[0], b[1] | 1}, a[4] = {r[0], r[1], r[2], r[3] % D[1]};
    {
      UINT64 q[2] = {x, y % (x | 1)};
      div128(q, x | 1), put(d, q, 2);
      UINT64 qq[2], rr[2];
      div256i(a, D[0], D[1], qq, rr), put(d, qq, 2), put(d, rr, 2);
      UINT64 t[4] = {a[0], a[1], a[2], a[3]};
      div256(t, D), put(d, t, 4);
      UINT64 f[2] = {a2[0], D[1] - 1};  // below D
      mulmod128(rr, f, b2, D), put(d, rr, 2);
      UINT128V v = mulmod128i(f[0], f[1], b2[0], b2[1], D[0], D[1]);
      d.push_back(v.lo), d.push_back(v.hi);
    }
    {
      RECIP R = recip2(D);
      put(d, &R.shift, 4);
      UINT64 t[4] = {a[0], a[1], a[2], a[3]};
      rec256(t, R), put(d, t, 4);
      UINT64 f[2] = {a2[0], D[1] - 1}, out[2];
      mulrec128(out, f, b2, R), put(d, out, 2);
      UINT128V v = mulrec128i(f[0], f[1], b2[0], b2[1], R);
      d.push_back(v.lo), d.push_back(v.hi);
    }
  }
}

void arrays(zptest::Rng &rng, int64_t p, Digest &d) {
  const int n = 24;
  Vec a = poly(rng, n, p), b = poly(rng, n / 2, p), c(2 * n + 2);
  {
    vecfill64s(rng.residue(p), c.data(), n), put(d, c, n);
    polcopy64s(a.data(), n, c.data()), put(d, c, n + 1);
  }
  {
    Vec x = poly(rng, 7, p), y(8);
    d.push_back((uint64_t)poleval64s(a.data(), n, x[0], p));
    polmultieval64s(a.data(), n, x.data(), y.data(), 8, p), put(d, y, 8);
  }
  {
    d.push_back((uint64_t)poladd64s(a.data(), b.data(), c.data(), n, n / 2, p));
    put(d, c, n + 1);
    d.push_back((uint64_t)polsub64s(b.data(), a.data(), c.data(), n / 2, n, p));
    put(d, c, n + 1);
  }
  {
    d.push_back((uint64_t)polmul64s(a.data(), b.data(), c.data(), n, n / 2, p));
    put(d, c, n + n / 2 + 1);
    d.push_back((uint64_t)polsqr64s(a.data(), c.data(), n, p));
    put(d, c, 2 * n + 1);
  }
  {
    Vec t = a;
    d.push_back((uint64_t)poldiv64s(t.data(), b.data(), n, n / 2, p));
    put(d, t, n + 1);
    monic64s(t.data(), n, p), put(d, t, n + 1);
  }
  {
    // dA = dB + 1 with q1 cancelling the top term: the gcd's step, in which
    // the degree drops and polsubmulP stays silent.
    int dB = n / 2, dA = dB + 1;
    Vec t1 = poly(rng, dA, p), t2 = t1;
    int64_t q1 = mul64s(t1[(size_t)dA], modinv64s(b[(size_t)dB], p), p);
    int64_t q0 = rng.residue(p);
    d.push_back((uint64_t)polsubmul(t1.data(), b.data(), q1, q0, dA, dB, p));
    put(d, t1, dA + 1);
    d.push_back((uint64_t)polsubmulP(t2.data(), b.data(), q1, q0, dA, dB, p,
                                     recip1((UINT64)p)));
    put(d, t2, dA + 1);
  }
  {
    Vec g = poly(rng, 3, p), u = poly(rng, 9, p), v = poly(rng, 12, p);
    Vec ga(13), gb(16);
    polmul64s(g.data(), u.data(), ga.data(), 3, 9, p);
    polmul64s(g.data(), v.data(), gb.data(), 3, 12, p);
    int e = polgcd64s(ga.data(), gb.data(), 12, 15, p);
    d.push_back((uint64_t)e), put(d, ga, e + 1);
  }
  {
    Vec base = a, cc(n / 2 > 1 ? n / 2 : 1), w(n - 1);
    int e = polpowmod64s(base.data(), (int64_t)(rng.next() >> 1), b.data(), n,
                         n / 2, cc.data(), w.data(), p);
    d.push_back((uint64_t)e), put(d, cc, e + 1);
  }
}

void road(zptest::Rng &rng, int64_t p, Digest &d) {
  const int tau = 6;
  Vec nodes(tau);
  for (int j = 0; j < tau; j++)
    nodes[(size_t)j] = j + 1 + (int64_t)(rng.next() % 50) * 7;
  {
    Vec P(tau + 1), W(tau + 2);
    polLambda64s(nodes.data(), tau, P.data(), W.data(), p), put(d, P, tau + 1);
  }
  Vec s(2 * tau);  // power sums with weights j + 2
  for (int k = 0; k < 2 * tau; k++)
    for (int j = 0; j < tau; j++)
      s[(size_t)k] = add64s(
          s[(size_t)k], mul64s(j + 2, powmod64s(nodes[(size_t)j], k, p), p), p);
  {
    Vec L(tau + 1), W(6 * tau + 3);
    int e = BerlekampMassey64s(s.data(), 2 * tau, L.data(), W.data(), p);
    d.push_back((uint64_t)e), put(d, L, e + 1);
  }
  {
    Vec X(tau), M(tau + 1), Q(tau + 1);
    VandermondeSolve64s(nodes.data(), s.data(), tau, X.data(), M.data(),
                        Q.data(), 1, p);
    put(d, X, tau), put(d, M, tau + 1);
    RECIP R = recip1((UINT64)p);
    Vec A = M;
    A.push_back(0);
    polmul164s(A.data(), tau, rng.residue(p), p, R), put(d, A, tau + 2);
    d.push_back(
        (uint64_t)poldiv164s(A.data(), tau + 1, nodes[0], A.data(), p, R));
    put(d, A, tau + 2);
  }
}

// One thread's share of the work, every result appended to the digest.
Digest work(uint64_t seed) {
  zptest::Rng rng(seed);
  Digest d;
  static const int64_t primes[] = {3, 101, zptest::P50, zptest::P63};
  for (int64_t p : primes) {
    scalars(rng, p, d);
    arrays(rng, p, d);
    if (p > 1000) road(rng, p, d);  // six distinct nodes below 350
  }
  wide(rng, d);
  return d;
}

TEST(Threads, ReentrantRoutinesGiveTheOneThreadResults) {
  const int kThreads = 8, kRounds = 4;
  std::vector<Digest> want(kThreads);
  for (int i = 0; i < kThreads; i++) want[(size_t)i] = work(1000 + (uint64_t)i);

  std::vector<std::vector<Digest>> got(kThreads, std::vector<Digest>(kRounds));
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int i = 0; i < kThreads; i++) {
    pool.emplace_back([&, i] {
      // Start together, so the calls of all threads overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int r = 0; r < kRounds; r++)
        got[(size_t)i][(size_t)r] = work(1000 + (uint64_t)i);
    });
  }
  for (auto &t : pool) t.join();
  for (int i = 0; i < kThreads; i++)
    for (int r = 0; r < kRounds; r++)
      EXPECT_EQ(got[(size_t)i][(size_t)r], want[(size_t)i])
          << "thread " << i << ", round " << r;
}

// Every trap of a round: recip1 and recip2 of zero divisors, div128 by 0,
// div256, div256i and mulmod128 with a zero modulus, each against the
// fallback its contract gives.  Returns the number of wrong results.
int trap_round(zptest::Rng &rng) {
  int wrong = 0;
  const UINT64 x = rng.word(), y = rng.word();
  RECIP R = recip1(0);
  wrong += (R.shift | R.inv | R.d0 | R.d1) != 0;
  UINT64 d2[2] = {x, 0};
  R = recip2(d2);
  wrong += (R.shift | R.inv | R.d0 | R.d1) != 0;
  UINT64 a[2] = {x, y};
  div128(a, 0);  // a is left unchanged
  wrong += a[0] != x || a[1] != y;
  const UINT64 zero[2] = {0, 0}, w[4] = {x, y, y, x};
  UINT64 t[4] = {w[0], w[1], w[2], w[3]}, q[2] = {1, 1}, r[2] = {1, 1};
  div256(t, zero);  // quotient 0, remainder 0
  wrong += (t[0] | t[1] | t[2] | t[3]) != 0;
  div256i(w, 0, 0, q, r);
  wrong += (q[0] | q[1] | r[0] | r[1]) != 0;
  mulmod128(r, a, a, zero);
  wrong += (r[0] | r[1]) != 0;
  return wrong;
}

TEST(Threads, ConcurrentTrapsGiveTheirFallbacks) {
  const int kThreads = 4, kRounds = 64;
  __int128zero = 1;  // the traps return; set before any thread starts
  __int128junk = 0;
  std::vector<int> wrong(kThreads, 0);
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int i = 0; i < kThreads; i++) {
    pool.emplace_back([&, i] {
      zptest::Rng rng(2000 + (uint64_t)i);
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int r = 0; r < kRounds; r++) wrong[(size_t)i] += trap_round(rng);
    });
  }
  for (auto &t : pool) t.join();
  __int128zero = 0;
  for (int i = 0; i < kThreads; i++)
    EXPECT_EQ(wrong[(size_t)i], 0) << "thread " << i;
  EXPECT_EQ(__int128junk, 128);  // 128 / 1 from every trap
}

}  // namespace
