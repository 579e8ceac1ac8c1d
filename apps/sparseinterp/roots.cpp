// The roots of the recurrence.  A correct run's recurrence is a product of
// distinct nonzero linear factors, and p - 1 is divisible by 2^v (v = 57 for
// the default prime), which allows a descent that reads k bits of each
// root's character from one power:
//
//   h = (x + r)^((p - 1) / 2^k) mod L,  h(a) = zeta^c(a), zeta of order 2^k.
//
// Bit j of c(a) is read on a factor A whose roots share the bits below j
// (value b) from u = h^(2^(k-1-j)) mod A, since u(a) = s * (-1)^(bit j) with
// s = zeta^(b 2^(k-1-j)): gcd(A, u - s) and A / gcd are the two halves.
// Level j squares k - 1 - j times, so the whole descent costs about the one
// power of Cantor-Zassenhaus at the top, where a new shift per level would
// pay for a full power on every level.  A factor whose roots share all k
// bits starts again with a new shift.
//
// On any other recurrence some factor never splits into linear ones; after
// enough shifts without progress its roots are left out, or a repeated
// root comes out twice: either way fewer distinct roots than the degree
// come back, the failure the pipeline already handles.
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline.h"
#include "stdout_redirect.h"
#include "zpoly64.h"

namespace si {

namespace {

using Words = std::vector<int64_t>;

int trimmed(const Words &A, int d) {
  while (d >= 0 && A[(size_t)d] == 0) d--;
  return d;
}

int bit_length(uint64_t n) { return n ? 64 - __builtin_clzll(n) : 0; }

class Descent {
 public:
  explicit Descent(const Mod &P) : P_(P), p_(P.m()), rng_(0x726f6f7473ull) {
    v_ = __builtin_ctzll((uint64_t)(p_ - 1));
    // Any quadratic non-residue g gives g^((p-1)/2^v) of order exactly 2^v.
    int64_t g = 2;
    while (g < p_ && P.pow(g, (uint64_t)(p_ - 1) / 2) != p_ - 1) g++;
    zeta_v_ = P.pow(g, (uint64_t)(p_ - 1) >> v_);
  }

  std::vector<int64_t> roots;

  // Roots of the monic A of degree d; `stalls` shifts in a row so far made
  // no progress on it.
  void split(const Words &A, int d, int stalls) {
    if (d <= 0) return;
    if (d == 1) {
      roots.push_back(P_.neg(A[0]));
      return;
    }
    // About log2(2d) bits: the factors left sharing all k bits are few and
    // small (more bits measured slower, fewer leave more to start again).
    const int k = std::min(v_, bit_length((uint64_t)d) + 1);
    if (stalls > 64 / k + 2) return;  // no root, or a repeated one
    const int64_t r = 1 + rng_.below(p_ - 1);
    Words base = {r, 1}, h((size_t)d);
    Words W((size_t)polpowmod64s_itch(1, d));
    int dh = polpowmod64s_scr(base.data(), (p_ - 1) >> k, A.data(), 1, d,
                              h.data(), W.data(), p_);
    h.resize((size_t)d);
    const int64_t zeta = P_.pow(zeta_v_, UINT64_C(1) << (v_ - k));
    descend(A, d, h, trimmed(h, dh), 0, 0, k, zeta, stalls);
  }

 private:
  // Every root a of A has c(a) = b mod 2^j; h = (x + r)^((p-1)/2^k) mod A
  // of degree dh.
  void descend(Words A, int d, Words h, int dh, int j, uint64_t b, int k,
               int64_t zeta, int stalls) {
    for (; j < k && d >= 2; j++) {
      const int e = k - 1 - j;
      Words u = power_of_two(h, dh, e, A, d);
      const int64_t s = P_.pow(zeta, b << e);
      u[0] = P_.sub(u[0], s);
      const int du = trimmed(u, d - 1);
      if (du < 0) continue;  // every root has bit j clear
      Words G(A.begin(), A.begin() + d + 1), U(u.begin(), u.begin() + du + 1);
      Words W((size_t)polgcd64s_itch(d, du));
      const int dg = polgcd64s_scr(G.data(), U.data(), d, du, p_, W.data());
      if (dg <= 0) {  // every root has bit j set
        b |= UINT64_C(1) << j;
        continue;
      }
      G.resize((size_t)dg + 1);
      // A = G * Q; the roots of Q have bit j set.
      Words Q = A;
      W.assign((size_t)poldiv64s_itch(d, dg), 0);
      poldiv64s_scr(Q.data(), G.data(), d, dg, p_, W.data());
      Q.erase(Q.begin(), Q.begin() + dg);
      const int dq = d - dg;
      Words hG = reduced(h, dh, G, dg), hQ = reduced(h, dh, Q, dq);
      descend(G, dg, hG, trimmed(hG, dg - 1), j + 1, b, k, zeta, -1);
      A = std::move(Q);
      d = dq;
      h = std::move(hQ);
      dh = trimmed(h, d - 1);
      b |= UINT64_C(1) << j;
      stalls = -1;  // progress
    }
    if (d >= 2)
      split(A, d, stalls + 1);
    else if (d == 1)
      roots.push_back(P_.neg(A[0]));
  }

  // h^(2^e) mod A (h of degree dh < d, -1 for zero), d words.
  Words power_of_two(const Words &h, int dh, int e, const Words &A, int d) {
    Words u((size_t)d, 0);
    if (dh < 0) return u;
    if (e == 0) {
      std::copy(h.begin(), h.begin() + d, u.begin());
      return u;
    }
    Words base(h.begin(), h.begin() + dh + 1);
    Words W((size_t)polpowmod64s_itch(dh, d));
    polpowmod64s_scr(base.data(), INT64_C(1) << e, A.data(), dh, d, u.data(),
                     W.data(), p_);
    return u;
  }

  // h mod B (B monic of degree dB >= 1), dB words.
  Words reduced(const Words &h, int dh, const Words &B, int dB) {
    Words R(h.begin(), h.begin() + std::max(dh, 0) + 1);
    if (dh >= dB) {
      Words W((size_t)poldiv64s_itch(dh, dB));
      poldiv64s_scr(R.data(), B.data(), dh, dB, p_, W.data());
    }
    R.resize((size_t)dB, 0);
    if (dh < 0) std::fill(R.begin(), R.end(), 0);
    return R;
  }

  const Mod &P_;
  int64_t p_;
  Random rng_;
  int v_;
  int64_t zeta_v_;
};

}  // namespace

std::vector<int64_t> find_roots(const std::vector<int64_t> &L, int degree,
                                const Mod &P, int progress_fd,
                                Progress *progress, std::ostream *lines) {
  if (degree <= 0) return {};
  Words A(L.begin(), L.begin() + degree + 1);
  Descent descent(P);
  {
    // The lines go out at once, each after any progress line left open.
    StdoutRedirect redirect(progress_fd);
    auto line = [&](const std::string &s) {
      if (progress) progress->end_line();
      if (lines) {
        *lines << s << std::flush;
      } else {
        fputs(s.c_str(), stdout);
        fflush(stdout);
      }
    };
    line("roots: deg(f)=" + std::to_string(degree) + "\n");
    if (A[(size_t)degree] != 1) monic64s(A.data(), degree, P.m());
    const clock_t t0 = clock();
    {
      Heartbeat hb(progress, "roots of degree " + std::to_string(degree));
      descent.split(A, degree, 0);
    }
    char buf[64];
    snprintf(buf, sizeof buf, "Roots: split time=%10d ms\n",
             (int)((clock() - t0) / 1000));
    line(buf);
  }
  std::vector<int64_t> &V = descent.roots;
  std::vector<int64_t> sorted(V);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() < V.size() || (int)V.size() < degree)
    return sorted;  // fewer than the degree
  return V;
}

std::string roots_problem(const std::vector<int64_t> &roots, int degree) {
  if ((int)roots.size() == degree &&
      std::find(roots.begin(), roots.end(), 0) == roots.end())
    return "";
  return "the recurrence of degree " + std::to_string(degree) + " has " +
         std::to_string(roots.size()) +
         " distinct roots modulo p, 0 among them or too few";
}

}  // namespace si
