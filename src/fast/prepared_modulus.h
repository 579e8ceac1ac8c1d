// Reduction modulo a polynomial f of degree d, prepared once for many
// reductions: the Newton inverse of rev(f), and the transforms of f and of
// that inverse for every prime, kept in W with the root tables of both
// shapes.  A reduction then costs two products against prepared operands,
// each one forward and one inverse transform, the second of them cyclic
// and half as long: instead of a fresh division, with its inverse and
// five transforms more.
//
// For S of degree ds, d <= ds <= 2d - 2, let s = S div x^d (ds - d + 1
// words) and G = rev_(d-2)(g) for g = 1 / rev(f) mod x^(d-1).  Then
// rev(Q) = rev(s) g mod x^(d-1) says Q[j] = (s G)[d - 2 + j]: the top words
// of s G, whose low words are unknown, so that product is taken whole.
// The remainder is S - Q f mod x^d, and (Q f)[i] = S[i] for i >= d, so the
// words that Q f mod x^L - 1 wraps onto its low ones (from L >= d + 1 on)
// are S's own and are taken off again.
#ifndef ZPOLY64_FAST_PREPARED_MODULUS_H
#define ZPOLY64_FAST_PREPARED_MODULUS_H

#include "fast/kernel_choice.h"
#include "fast/newton_division.h"
#include "fast/transform_product.h"
#include "internal/word.h"
#include "zpoly64.h"

namespace zp {
namespace fast {

// The forward and inverse root tables of one prime for one shape.
struct RootPair {
  u64 *fwd, *inv;
};

struct PreparedModulus {
  const i64 *f;
  i64 d, p, u;  // u = 1 / f[d]
  int r;        // primes of every product here: primes_needed(d, p)
  const TransformKernel *K;
  TransformLength cyc;          // Q f mod x^L - 1, L >= d + 1
  TransformLength sq;           // every product of degree <= 2d - 2
  const u64 *fhat[kMaxPrimes];  // shape cyc
  const u64 *ghat[kMaxPrimes];  // shape sq
  RootPair cyc_roots[kMaxPrimes], sq_roots[kMaxPrimes];
  u64 *res;  // the residues of all primes but the last
  u64 *buf;  // one transform, then the last prime's residues
  i64 *S;    // 2d - 1 words: the product being reduced
  i64 *T;    // d words: Q, then Q f
};

struct PreparedSizes {
  i64 Lc, Mc, Ls, Ms, res, buf, persistent, working;
};

// The sizes for degree d >= 2 with r primes and the kernel K.
static inline PreparedSizes prepared_sizes(i64 d, int r,
                                           const TransformKernel &K) {
  PreparedSizes z;
  const TransformLength c = cyclic_shape(d + 1), s = K.shape(2 * d - 1);
  z.Lc = c.L();
  z.Mc = root_table_words(c.M());
  z.Ls = s.L();
  z.Ms = root_table_words(s.M());
  const i64 n = 2 * d - 1;
  z.res = (r - 1) * (n > z.Lc ? n : z.Lc);
  z.buf = z.Ls > z.Lc ? z.Ls : z.Lc;
  z.persistent = r * (z.Lc + z.Ls + 2 * z.Mc + 2 * z.Ms);
  // Squares short enough to need no reduction go through polsqr64s_scr,
  // with the residues and the buffer for scratch.
  const i64 small = polsqr64s_itch((int)((d - 1) / 2));
  if (z.res + z.buf < small) z.buf = small - z.res;
  const i64 loop = z.res + z.buf + n + d;
  const i64 prep = newton_division_itch(d);  // the inverse, in the same words
  z.working = loop > prep ? loop : prep;
  return z;
}

// Words of W for a modulus of degree d >= 2 at any p, process kernel;
// monotone in d (every shape and table grows with it).
static inline i64 prepared_modulus_itch(i64 d) {
  const PreparedSizes z =
      prepared_sizes(d, primes_needed_any_p(d), transform_kernel());
  return z.persistent + z.working;
}

// Every product here in the shape t: A[0 .. dA] (dA < t.L()) by the
// prepared transforms bhat (nullptr: the square of A); words from .. n - 1
// of the product (modulo the shape's modulus) into C[0 .. n - from - 1].
// C overlaps the buffers nowhere and A only if A is read whole first
// (C is written last).
static inline void prepared_product(const PreparedModulus &m, const i64 *A,
                                    i64 dA, const u64 *const bhat[],
                                    TransformLength t, const RootPair roots[],
                                    i64 from, i64 n, i64 *C) {
  const u64 *y[kMaxPrimes];
  for (int j = 0; j < m.r; j++) {
    const NttPrime &P = kNttPrimes[j];
    m.K->load_forward(A, dA, m.buf, t, P, roots[j].fwd);
    u64 *out = j < m.r - 1 ? m.res + j * n : m.buf;
    m.K->inverse_store(m.buf, bhat ? bhat[j] : nullptr, n, t, P, roots[j].inv,
                       out);
    y[j] = out + from;
  }
  m.K->crt(y, m.r, n - from, (u64)m.p, C);
}

// Prepares f (degree d >= 2, u = 1 / f[d] mod p, p >= 2) in W of
// prepared_sizes(d, r, K).persistent + .working words; f must outlive m.
static inline void prepare_modulus(PreparedModulus &m, const i64 *f, i64 d,
                                   i64 p, i64 u, const TransformKernel &K,
                                   u64 *W) {
  m.f = f;
  m.d = d;
  m.p = p;
  m.u = u;
  m.r = primes_needed(d, (u64)p);
  m.K = &K;
  m.cyc = cyclic_shape(d + 1);
  m.sq = K.shape(2 * d - 1);
  const PreparedSizes z = prepared_sizes(d, m.r, K);
  u64 *w = W;
  u64 *fhat[kMaxPrimes], *ghat[kMaxPrimes];
  for (int j = 0; j < m.r; j++) {
    const NttPrime &P = kNttPrimes[j];
    fhat[j] = w, w += z.Lc;
    ghat[j] = w, w += z.Ls;
    m.cyc_roots[j] = RootPair{w, w + z.Mc}, w += 2 * z.Mc;
    m.sq_roots[j] = RootPair{w, w + z.Ms}, w += 2 * z.Ms;
    K.build_roots(m.cyc_roots[j].fwd, m.cyc.M(), P, false);
    K.build_roots(m.cyc_roots[j].inv, m.cyc.M(), P, true);
    K.build_roots(m.sq_roots[j].fwd, m.sq.M(), P, false);
    K.build_roots(m.sq_roots[j].inv, m.sq.M(), P, true);
    m.fhat[j] = fhat[j];
    m.ghat[j] = ghat[j];
  }
  // The inverse to precision d - 1 in the working words (laid out as the
  // division's: g, its product buffer, the products' scratch), reversed in
  // place into G, then transformed.
  i64 *g = (i64 *)w, *Pb = g + d + 1, *Sc = Pb + newton_buffer_words(d);
  reversed_inverse(f, d, d - 1, u, p, g, Pb, Sc);
  for (i64 i = 0, k = d - 2; i < k; i++, k--) {
    const i64 t = g[i];
    g[i] = g[k];
    g[k] = t;
  }
  for (int j = 0; j < m.r; j++) {
    K.load_forward(g, d - 2, ghat[j], m.sq, kNttPrimes[j], m.sq_roots[j].fwd);
    K.load_forward(f, d, fhat[j], m.cyc, kNttPrimes[j], m.cyc_roots[j].fwd);
  }
  m.res = w;
  m.buf = m.res + z.res;
  m.S = (i64 *)(m.buf + z.buf);
  m.T = m.S + (2 * d - 1);
}

// R[0 .. d-1] <- S mod f for S[0 .. ds] canonical, ds <= 2d - 2, S != T;
// R may be S.  Returns deg R.
static inline int prepared_reduce(const PreparedModulus &m, i64 *S, i64 ds,
                                  i64 *R) {
  const i64 d = m.d, p = m.p, L = m.cyc.L();
  if (ds < d) {
    if (R != S)
      for (i64 i = 0; i <= ds; i++) R[i] = S[i];
    for (i64 i = ds + 1; i < d; i++) R[i] = 0;
    return trimmed_degree(R, ds < d - 1 ? ds : d - 1);
  }
  // Q = (s G)[d - 2 .. ds - 2] into T.
  prepared_product(m, S + d, ds - d, m.ghat, m.sq, m.sq_roots, d - 2, ds - 1,
                   m.T);
  // T[0 .. d-1] <- Q f mod x^L - 1, low words.
  prepared_product(m, m.T, ds - d, m.fhat, m.cyc, m.cyc_roots, 0, d, m.T);
  for (i64 i = 0; i < d; i++) {
    i64 v = sub_mod(S[i], m.T[i], p);
    if (i + L <= ds) v = add_mod(v, S[i + L], p);
    R[i] = v;
  }
  return trimmed_degree(R, d - 1);
}

// C[0 .. d-1] <- A B mod f for A, B of degree below d given as A and the
// prepared transforms bhat in shape sq (nullptr: A^2); C may be A.
static inline int prepared_mulmod(const PreparedModulus &m, const i64 *A,
                                  i64 dA, const u64 *const bhat[], i64 dB,
                                  i64 *C) {
  if (dA < 0 || dB < 0) {
    for (i64 i = 0; i < m.d; i++) C[i] = 0;
    return -1;
  }
  const i64 ds = dA + dB;
  prepared_product(m, A, dA, bhat, m.sq, m.sq_roots, 0, ds + 1, m.S);
  return prepared_reduce(m, m.S, ds, C);
}

// hat[j] (sq.L() words each) <- the transforms of A[0 .. dA], dA < d, for
// prepared_mulmod.
static inline void prepared_transform(const PreparedModulus &m, const i64 *A,
                                      i64 dA, u64 *const hat[]) {
  for (int j = 0; j < m.r; j++)
    m.K->load_forward(A, dA, hat[j], m.sq, kNttPrimes[j], m.sq_roots[j].fwd);
}

}  // namespace fast
}  // namespace zp

#endif
