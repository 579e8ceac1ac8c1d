// The road from a sequence to its nodes and weights: power sums of decoded
// distinct nonzero nodes with nonzero weights go through the recurrence
// (BerlekampMassey64s), its roots (polroots64s) and the transposed
// Vandermonde solve, which must give back the nodes and weights; the product
// of linear factors must rebuild the recurrence.  Two more modes find the
// roots of arbitrary polynomials with repeated, zero and absent roots, and
// check the recurrence of arbitrary sequences by the windows it annihilates.
#include <algorithm>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

void road(Input &in, int64_t p) {
  int tau = in.range(1, (int)std::min<int64_t>(12, p - 1));
  Poly nodes, weights;
  while ((int)nodes.size() < tau) {
    int64_t v = in.nonzero(p);
    while (std::find(nodes.begin(), nodes.end(), v) != nodes.end())
      v = v % (p - 1) + 1;  // the next nonzero residue
    nodes.push_back(v);
    weights.push_back(in.nonzero(p));
  }
  int t = tau + in.range(0, 3), n = 2 * t + (in.flag() ? 1 : 0);
  int k0 = in.range(-3, 3);  // below 0: the first terms are inverse powers
  Poly s = power_sums(nodes, weights, k0, n, p);

  Arr S(n, s), L(t + 1), W(6L * t + 3);
  int e = BerlekampMassey64s(S.p(), n, L.p(), W.p(), p);
  int used = n;
  while (used > 0 && s[used - 1] == 0) used--;
  FUZZ_CHECK(e <= used / 2);
  if (tau > used / 2) return;  // trailing zeros left too few terms
  Poly lambda = ref_from_roots(nodes, p);
  FUZZ_CHECK(e == tau && L.vec(tau + 1) == lambda);

  Arr F(tau + 1, lambda), V(tau), RW(3L * tau - 1);
  int count = polroots64s(F.p(), tau, V.p(), RW.p(), p);
  FUZZ_CHECK(count == tau);
  Poly roots = V.vec(tau), sorted = roots, want = nodes;
  std::sort(sorted.begin(), sorted.end());
  std::sort(want.begin(), want.end());
  FUZZ_CHECK(sorted == want);

  {
    Arr P(tau + 1), PW(tau + 2);
    polLambda64s(V.p(), tau, P.p(), PW.p(), p);
    FUZZ_CHECK(P.vec(tau + 1) == lambda);
  }
  {
    bool over_nodes = in.flag();  // X may be the node array itself
    Arr X(tau), M(tau + 1), Q(tau + 1);
    int64_t *x = over_nodes ? V.p() : X.p();
    VandermondeSolve64s(V.p(), S.p(), tau, x, M.p(), Q.p(), k0, p);
    FUZZ_CHECK(M.vec(tau + 1) == lambda);
    for (int j = 0; j < tau; j++) {
      size_t at = (size_t)(std::find(nodes.begin(), nodes.end(), roots[j]) -
                           nodes.begin());
      FUZZ_CHECK(x[j] == weights[at]);
    }
  }
}

// Any sequence: the result is monic of degree e <= t and, because the
// cofactor U of the stopping remainder R satisfies U * reversed(S) = R
// (mod x^(2t)) with deg R < t, it annihilates the first t windows:
// sum_i L[i] S[j + i] = 0 for j < t.  -1 exactly when no term is left.
void any_sequence(Input &in, int64_t p) {
  int n = in.range(0, 40);
  bool sparse = in.flag();
  Poly s((size_t)n);
  for (auto &c : s) c = sparse && in.u8() % 4 ? 0 : in.residue(p);
  int used = n;
  while (used > 0 && s[used - 1] == 0) used--;
  int t = used / 2;
  bool none = true;
  for (int k = 0; k < 2 * t; k++) none = none && s[k] == 0;
  Arr S(n, s), L(n / 2 + 1), W(6L * (n / 2) + 3);
  for (int i = 0; i <= n / 2; i++) L[i] = -7;
  int e = BerlekampMassey64s(S.p(), n, L.p(), W.p(), p);
  if (t == 0 || none) {
    FUZZ_CHECK(e == -1);
    for (int i = 0; i <= n / 2; i++) FUZZ_CHECK(L[i] == -7);
    return;
  }
  FUZZ_CHECK(e >= 0 && e <= t && L[e] == 1);
  for (int j = 0; j < t; j++) {
    int64_t sum = 0;
    for (int i = 0; i <= e; i++)
      sum = ref_add(sum, ref_mulmod(L[i], s[j + i], p), p);
    FUZZ_CHECK(sum == 0);
  }
}

// x^p mod f by the reference arithmetic, f of degree at least 1.
Poly xpow(uint64_t e, const Poly &f, int64_t p) {
  Poly r = ref_rem(Poly{1}, f, p), sq = ref_rem(Poly{0, 1}, f, p);
  for (; e; e >>= 1) {
    if (e & 1) r = ref_rem(ref_polmul(r, sq, p), f, p);
    sq = ref_rem(ref_polmul(sq, sq, p), f, p);
  }
  return r;
}

void roots(Input &in, int64_t p) {
  // f = c * prod (x - r_i)^(e_i) * h, with h random.
  Poly f = {in.nonzero(p)};
  for (int i = in.range(0, 5); i > 0; i--) {
    int64_t r = in.residue(p);
    for (int m = in.range(1, 3); m > 0; m--)
      f = ref_polmul(f, Poly{ref_sub(0, r, p), 1}, p);
  }
  f = trimmed(ref_polmul(f, in.poly(in.range(0, 6), p, true), p));
  int dA = (int)f.size() - 1;
  // Distinct roots: x (when f(0) = 0) and the degree of gcd(f, x^p - x).
  int want = 0;
  if (dA >= 1) {
    Poly xp = ref_polsub(xpow((uint64_t)p, f, p), Poly{0, 1}, p);
    want = ref_degree(ref_gcd(f, xp, p));
  }
  Arr A(dA + 1, f), V(dA), W(dA > 0 ? 3L * dA - 1 : 1);
  int count = polroots64s(A.p(), dA, V.p(), W.p(), p);
  FUZZ_CHECK(count == want);
  Poly got = V.vec(count);
  for (int64_t r : got) {
    FUZZ_CHECK(r >= 0 && r < p);
    FUZZ_CHECK(ref_eval(f, r, p) == 0);
  }
  std::sort(got.begin(), got.end());
  FUZZ_CHECK(std::adjacent_find(got.begin(), got.end()) == got.end());
  if (f[0] == 0) FUZZ_CHECK(V[0] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  for (int round = 0; round < 2 && in.left() > 0; round++) {
    int64_t p = in.prime();
    switch (in.u8() % 3) {
      case 0:
        road(in, p);
        break;
      case 1:
        roots(in, p);
        break;
      case 2:
        any_sequence(in, p);
        break;
    }
  }
  return 0;
}
