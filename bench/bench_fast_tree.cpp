// The subproduct-tree routines against their classical twins and FLINT in
// one process, on the same random inputs, at p = 2^63 - 25 and 2^50 - 27:
//   lambda     polLambda64s_scr, polLambda64s,
//   _nmod_poly_product_roots_nmod_vec multieval  polmultieval64s_scr (n points,
//   degree n - 1), polmultieval64s,
//              _nmod_poly_evaluate_nmod_vec_fast
//   vsolve     VandermondeSolve64s_scr, VandermondeSolve64s, and FLINT's
//              composition of the same road: the tree's product M, rev(M) S,
//              the tree's evaluation of it and of M', a batch inverse
// Each figure is the least time of one call over rounds in which the
// contenders alternate, so a busy machine's bursts hit all of them alike.
// The classical routines are skipped where they take seconds.  Prints the
// ratios scr / classical and scr / FLINT, and W's words per point.
// Pin it: taskset -c 10 build/bench/bench_fast_tree [lambda|multieval|vsolve]
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "batch_timing.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_vec.h>
#if __FLINT_VERSION >= 3
#include <flint/nmod.h>  // nmod_init moved here in FLINT 3
#endif
#endif

namespace {

typedef std::vector<int64_t> Vec;

using zptest::P50;  // 2^50 - 27, the largest prime below 2^50
using zptest::P63;  // 2^63 - 25

uint64_t rng_state = 0x13198A2E03707344ull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

Vec random_vec(int n, int64_t p) {
  Vec a((size_t)n);
  for (auto &c : a) c = (int64_t)(next_word() % (uint64_t)p);
  return a;
}

// Distinct nonzero nodes.
Vec distinct_nodes(int n, int64_t p) {
  Vec v;
  while ((int)v.size() < n) {
    Vec more = random_vec(n - (int)v.size(), p);
    v.insert(v.end(), more.begin(), more.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    if (!v.empty() && v[0] == 0) v.erase(v.begin());
  }
  for (int i = n - 1; i > 0; i--)
    std::swap(v[(size_t)i], v[(size_t)(next_word() % (uint64_t)(i + 1))]);
  return v;
}

using Clock = std::chrono::steady_clock;

// Microseconds of one call of f, a batch of `batch` calls.
template <class F>
double batch_us(F &f, long batch) {
  auto t0 = Clock::now();
  for (long r = 0; r < batch; r++) f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
         (double)batch;
}

// The least time of one call of each contender (nullptr entries skipped)
// over `rounds` rounds of alternated batches of at least 5 ms each.
struct Contender {
  std::function<void()> f;
  double us = -1;
};

void alternate(std::vector<Contender *> cs, int rounds) {
  std::vector<long> batch(cs.size(), 1);
  for (size_t i = 0; i < cs.size(); i++) {
    if (!cs[i]->f) continue;
    while (batch_us(cs[i]->f, batch[i]) * (double)batch[i] < 5000 &&
           batch[i] < (1L << 20))
      batch[i] *= 2;
  }
  for (int r = 0; r < rounds; r++)
    for (size_t i = 0; i < cs.size(); i++) {
      if (!cs[i]->f) continue;
      double t = batch_us(cs[i]->f, batch[i]);
      if (cs[i]->us < 0 || t < cs[i]->us) cs[i]->us = t;
    }
}

void print_header() {
  printf("%-10s %8s %5s %12s %12s %12s %10s %10s %8s\n", "routine", "n", "bits",
         "scr_us", "classic_us", "flint_us", "scr/clas", "scr/flint",
         "W/point");
}

void print_row(const char *name, int n, int bits, const Contender &s,
               const Contender &c, const Contender &f, double words) {
  char cl[32] = "-", rc[32] = "-", ff[32] = "-", rf[32] = "-";
  if (c.us > 0) {
    snprintf(cl, sizeof cl, "%.1f", c.us);
    snprintf(rc, sizeof rc, "%.3f", s.us / c.us);
  }
  if (f.us > 0) {
    snprintf(ff, sizeof ff, "%.1f", f.us);
    snprintf(rf, sizeof rf, "%.3f", s.us / f.us);
  }
  printf("%-10s %8d %5d %12.2f %12s %12s %10s %10s %8.1f\n", name, n, bits,
         s.us, cl, ff, rc, rf, words / (n > 0 ? n : 1));
  fflush(stdout);
}

int rounds_for(int n) { return n >= 100000 ? 5 : n >= 10000 ? 9 : 15; }

void bench_lambda(int n, int64_t p, int bits) {
  Vec v = random_vec(n, p), P((size_t)n + 1), Pc((size_t)n + 1);
  Vec W((size_t)polLambda64s_itch(n)), Wc((size_t)n + 2);
  Contender s, c, f;
  s.f = [&] {
    polLambda64s_scr(v.data(), n, P.data(), W.data(), p);
    benchmark::ClobberMemory();
  };
  if (n <= 20000)
    c.f = [&] {
      polLambda64s(v.data(), n, Pc.data(), Wc.data(), p);
      benchmark::ClobberMemory();
    };
#ifdef ZP_HAVE_FLINT
  Vec Pf((size_t)n + 1);
  nmod_t mod;
  nmod_init(&mod, (ulong)p);
  f.f = [&] {
    _nmod_poly_product_roots_nmod_vec((ulong *)Pf.data(),
                                      (const ulong *)v.data(), n, mod);
    benchmark::ClobberMemory();
  };
#endif
  alternate({&s, &c, &f}, rounds_for(n));
  if (c.f && Pc != P) printf("lambda n %d: differs from polLambda64s\n", n);
#ifdef ZP_HAVE_FLINT
  if (Pf != P) printf("lambda n %d: differs from FLINT\n", n);
#endif
  print_row("lambda", n, bits, s, c, f, (double)W.size());
}

void bench_multieval(int n, int64_t p, int bits) {
  Vec a = random_vec(n, p), x = random_vec(n, p);
  Vec y((size_t)n), yc((size_t)n);
  Vec W((size_t)polmultieval64s_itch(n - 1, n));
  Contender s, c, f;
  s.f = [&] {
    polmultieval64s_scr(a.data(), n - 1, x.data(), y.data(), n, p, W.data());
    benchmark::ClobberMemory();
  };
  if (n <= 20000)
    c.f = [&] {
      polmultieval64s(a.data(), n - 1, x.data(), yc.data(), n, p);
      benchmark::ClobberMemory();
    };
#ifdef ZP_HAVE_FLINT
  Vec yf((size_t)n);
  nmod_t mod;
  nmod_init(&mod, (ulong)p);
  f.f = [&] {
    _nmod_poly_evaluate_nmod_vec_fast((ulong *)yf.data(),
                                      (const ulong *)a.data(), n,
                                      (const ulong *)x.data(), n, mod);
    benchmark::ClobberMemory();
  };
#endif
  alternate({&s, &c, &f}, rounds_for(n));
  if (c.f && yc != y)
    printf("multieval n %d: differs from polmultieval64s\n", n);
#ifdef ZP_HAVE_FLINT
  if (yf != y) printf("multieval n %d: differs from FLINT\n", n);
#endif
  print_row("multieval", n, bits, s, c, f, (double)W.size());
}

void bench_vsolve(int n, int64_t p, int bits) {
  Vec V = distinct_nodes(n, p), S = random_vec(n, p);
  Vec X((size_t)n), M((size_t)n + 1), Q((size_t)n + 1);
  Vec Xc((size_t)n), Mc((size_t)n + 1), Qc((size_t)n + 1);
  Vec W((size_t)VandermondeSolve64s_itch(n));
  Contender s, c, f;
  s.f = [&] {
    VandermondeSolve64s_scr(V.data(), S.data(), n, X.data(), M.data(), Q.data(),
                            0, p, W.data());
    benchmark::ClobberMemory();
  };
  if (n <= 20000)
    c.f = [&] {
      VandermondeSolve64s(V.data(), S.data(), n, Xc.data(), Mc.data(),
                          Qc.data(), 0, p);
      benchmark::ClobberMemory();
    };
#ifdef ZP_HAVE_FLINT
  // The same road on FLINT's pieces: M from the roots, T = rev(rev(M) S mod
  // x^n), T and M' evaluated at the nodes, one batch inverse.
  Vec Xf((size_t)n), Mf((size_t)n + 1), rM((size_t)n + 1), rT((size_t)n);
  Vec T((size_t)n), dM((size_t)n), num((size_t)n), den((size_t)n);
  Vec run((size_t)n);
  nmod_t mod;
  nmod_init(&mod, (ulong)p);
  f.f = [&] {
    _nmod_poly_product_roots_nmod_vec((ulong *)Mf.data(),
                                      (const ulong *)V.data(), n, mod);
    for (int i = 0; i <= n; i++) rM[(size_t)i] = Mf[(size_t)(n - i)];
    _nmod_poly_mullow((ulong *)rT.data(), (const ulong *)rM.data(), n + 1,
                      (const ulong *)S.data(), n, n, mod);
    for (int i = 0; i < n; i++) T[(size_t)i] = rT[(size_t)(n - 1 - i)];
    _nmod_poly_derivative((ulong *)dM.data(), (const ulong *)Mf.data(), n + 1,
                          mod);
    _nmod_poly_evaluate_nmod_vec_fast((ulong *)num.data(),
                                      (const ulong *)T.data(), n,
                                      (const ulong *)V.data(), n, mod);
    _nmod_poly_evaluate_nmod_vec_fast((ulong *)den.data(),
                                      (const ulong *)dM.data(), n,
                                      (const ulong *)V.data(), n, mod);
    ulong acc = 1;
    for (int j = 0; j < n; j++)
      run[(size_t)j] =
          (int64_t)(acc = nmod_mul(acc, (ulong)den[(size_t)j], mod));
    ulong inv = n_invmod(acc, (ulong)p);
    for (int j = n - 1; j >= 0; j--) {
      const ulong e =
          j > 0 ? nmod_mul(inv, (ulong)run[(size_t)(j - 1)], mod) : inv;
      inv = nmod_mul(inv, (ulong)den[(size_t)j], mod);
      Xf[(size_t)j] = (int64_t)nmod_mul((ulong)num[(size_t)j], e, mod);
    }
    benchmark::ClobberMemory();
  };
#endif
  alternate({&s, &c, &f}, rounds_for(n));
  if (c.f && (Xc != X || Mc != M || Qc != Q))
    printf("vsolve n %d: differs from VandermondeSolve64s\n", n);
#ifdef ZP_HAVE_FLINT
  if (Xf != X || Mf != M) printf("vsolve n %d: differs from FLINT\n", n);
#endif
  print_row("vsolve", n, bits, s, c, f, (double)W.size());
}

}  // namespace

int main(int argc, char **argv) {
  printf("processor: %s\n", zpbench::processor_name().c_str());
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  const char *only = argc > 1 ? argv[1] : "";
  auto wanted = [&](const char *name) {
    return only[0] == 0 || strcmp(only, name) == 0;
  };
  print_header();
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    if (wanted("lambda"))
      for (int n : {8, 16, 32, 1000, 10000, 100000}) bench_lambda(n, p, bits);
    if (wanted("multieval"))
      for (int n : {8, 16, 32, 1000, 10000}) bench_multieval(n, p, bits);
    if (wanted("vsolve"))
      for (int n : {8, 16, 32, 1000, 10000}) bench_vsolve(n, p, bits);
  }
  return 0;
}
