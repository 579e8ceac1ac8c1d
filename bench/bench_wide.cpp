// Wide division and reduction against their baselines, on the same random
// operands in the same run: mulrec128 against mulmod128 on one modulus,
// rec256 against div256, both against GMP's mpn_tdiv_qr on the same 4-by-2
// word division, and div128 against a plain unsigned __int128 %.
//
// Each row draws its modulus and operands from its own fixed seed and times
// ours and the baseline in alternating batches (harness.h), reporting
// ours_ns, base_ns and ratio = ours / base per operation; a table of medians
// over the repetitions is printed at exit.  Run with --benchmark_repetitions=N.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <vector>

#include "harness.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_GMP
#include <gmp.h>
#endif

namespace {

using zpbench::Random;

const int K = 1024;  // operands per call, cycled through

typedef unsigned __int128 u128;
u128 load128(const UINT64 *a) { return ((u128)a[1] << 64) | a[0]; }

// A random two-word modulus with a non-zero high word.
struct Modulus {
  UINT64 d[2];
};
Modulus random_modulus(Random &rng) {
  Modulus m;
  m.d[0] = rng.next();
  m.d[1] = rng.next() >> (rng.next() % 64);
  if (m.d[1] == 0) m.d[1] = 1;
  return m;
}

// A random 128-bit value below m: a random value halved until it is below
// (the bias toward smaller values is irrelevant here).
void below(Random &rng, const Modulus &m, UINT64 *x) {
  u128 d = load128(m.d);
  u128 v = ((u128)rng.next() << 64) | rng.next();
  while (v >= d) v >>= 1;
  x[0] = (UINT64)v;
  x[1] = (UINT64)(v >> 64);
}

uint64_t sink;

// ---- mulrec128 against mulmod128 on one modulus ----------------------------

// Factor pairs below one random modulus, and the four products over them.
struct Products {
  Modulus m;
  std::vector<UINT64> a, b;
  RECIP R;
  explicit Products(Random &&rng) : m(random_modulus(rng)), a(2 * K), b(2 * K) {
    for (int i = 0; i < K; ++i) {
      below(rng, m, &a[2 * i]);
      below(rng, m, &b[2 * i]);
    }
    R = recip2(m.d);
  }
  void mulrec128_batch() const {
    UINT64 r[2], acc = 0;
    for (int i = 0; i < K; ++i) {
      mulrec128(r, &a[2 * i], &b[2 * i], R);
      acc ^= r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulmod128_batch() const {
    UINT64 r[2], acc = 0;
    for (int i = 0; i < K; ++i) {
      mulmod128(r, &a[2 * i], &b[2 * i], m.d);
      acc ^= r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulrec128i_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i)
      acc ^= mulrec128i(a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1], R).lo;
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void mulmod128i_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i)
      acc ^= mulmod128i(a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1], m.d[0],
                        m.d[1])
                 .lo;
    benchmark::DoNotOptimize(sink ^= acc);
  }
};

void BM_mulrec128_vs_mulmod128(benchmark::State &state) {
  Products w(Random("mulrec128 / mulmod128"));
  zpbench::compare(
      state, "mulrec128", "mulmod128", [&] { w.mulrec128_batch(); },
      [&] { w.mulmod128_batch(); }, K);
}
BENCHMARK(BM_mulrec128_vs_mulmod128)->UseManualTime();

void BM_mulrec128i_vs_mulmod128i(benchmark::State &state) {
  Products w(Random("mulrec128i / mulmod128i"));
  zpbench::compare(
      state, "mulrec128i", "mulmod128i", [&] { w.mulrec128i_batch(); },
      [&] { w.mulmod128i_batch(); }, K);
}
BENCHMARK(BM_mulrec128i_vs_mulmod128i)->UseManualTime();

// ---- 4-by-2 word division ----------------------------------------------

// Dividends with upper half below the modulus, so every quotient fits.
struct Division {
  Modulus m;
  RECIP R;
  std::vector<UINT64> a;
  explicit Division(Random &&rng)
      : m(random_modulus(rng)), R(recip2(m.d)), a(4 * K) {
    for (int i = 0; i < K; ++i) {
      a[4 * i] = rng.next();
      a[4 * i + 1] = rng.next();
      below(rng, m, &a[4 * i + 2]);
    }
  }
  void div256_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      UINT64 t[4] = {a[4 * i], a[4 * i + 1], a[4 * i + 2], a[4 * i + 3]};
      div256(t, m.d);
      acc ^= t[0] ^ t[2];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
  void rec256_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      UINT64 t[4] = {a[4 * i], a[4 * i + 1], a[4 * i + 2], a[4 * i + 3]};
      rec256(t, R);
      acc ^= t[0] ^ t[2];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
#ifdef ZP_HAVE_GMP
  void gmp_batch() const {
    UINT64 acc = 0;
    for (int i = 0; i < K; ++i) {
      mp_limb_t q[3], r[2];
      mpn_tdiv_qr(q, r, 0, (const mp_limb_t *)&a[4 * i], 4,
                  (const mp_limb_t *)m.d, 2);
      acc ^= q[0] ^ r[0];
    }
    benchmark::DoNotOptimize(sink ^= acc);
  }
#endif
};

void BM_rec256_vs_div256(benchmark::State &state) {
  Division t(Random("rec256 / div256"));
  zpbench::compare(
      state, "rec256", "div256", [&] { t.rec256_batch(); },
      [&] { t.div256_batch(); }, K);
}
BENCHMARK(BM_rec256_vs_div256)->UseManualTime();

#ifdef ZP_HAVE_GMP
void BM_div256_vs_mpn_tdiv_qr(benchmark::State &state) {
  Division t(Random("div256 / GMP mpn_tdiv_qr"));
  zpbench::compare(
      state, "div256", "GMP mpn_tdiv_qr", [&] { t.div256_batch(); },
      [&] { t.gmp_batch(); }, K);
}
BENCHMARK(BM_div256_vs_mpn_tdiv_qr)->UseManualTime();

void BM_rec256_vs_mpn_tdiv_qr(benchmark::State &state) {
  Division t(Random("rec256 / GMP mpn_tdiv_qr"));
  zpbench::compare(
      state, "rec256", "GMP mpn_tdiv_qr", [&] { t.rec256_batch(); },
      [&] { t.gmp_batch(); }, K);
}
BENCHMARK(BM_rec256_vs_mpn_tdiv_qr)->UseManualTime();
#endif

// ---- 128-by-64: div128 against the compiler's unsigned __int128 % ----------

void BM_div128_vs_u128_mod(benchmark::State &state) {
  Random rng("div128 / u128 %");
  std::vector<UINT64> a(2 * K), d(K);
  for (int i = 0; i < K; ++i) {
    d[i] = rng.next() | 1;
    a[2 * i] = rng.next();
    a[2 * i + 1] = rng.next() % d[i];
  }
  zpbench::compare(
      state, "div128", "unsigned __int128 %",
      [&] {
        UINT64 acc = 0;
        for (int i = 0; i < K; ++i) {
          UINT64 t[2] = {a[2 * i], a[2 * i + 1]};
          div128(t, d[i]);
          acc ^= t[1];
        }
        benchmark::DoNotOptimize(sink ^= acc);
      },
      [&] {
        UINT64 acc = 0;
        for (int i = 0; i < K; ++i) {
          u128 x = load128(&a[2 * i]);
          benchmark::DoNotOptimize(x);  // keep the division a real call
          acc ^= (UINT64)(x % d[i]);
        }
        benchmark::DoNotOptimize(sink ^= acc);
      },
      K);
}
BENCHMARK(BM_div128_vs_u128_mod)->UseManualTime();

}  // namespace

int main(int argc, char **argv) {
  return zpbench::run(argc, argv, "wide division and reduction");
}
