// polgcd64s_scr against the classical polgcd64s and FLINT's _nmod_poly_gcd
// on the same random operands (degrees n and n - 1, and a pair with a planted
// common factor of degree n / 4), timed in one process: n = 10^2 .. 10^5 at
// p = 2^63 - 25 and at the largest prime below 2^50.  The three are called
// in turn, each keeping its fastest call (load on a shared machine only ever
// slows a call down), and the table gives those times, the ratios scr /
// classical and scr / FLINT, and the words of W per input coefficient.  The
// classical gcd is skipped at n = 10^5 (tens of seconds per call).
// Pin it: taskset -c 14 build/release/bench/bench_fast_gcd; with
// --crossover [base] it prints instead the table that chose the crossover
// (with the half-gcd's base case below `base`, default the compiled one).
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "batch_timing.h"
#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#if __FLINT_VERSION >= 3
#include <flint/nmod.h>  // nmod_init moved here in FLINT 3
#endif
#endif

namespace {

typedef std::vector<int64_t> Poly;

using zptest::P50;  // 2^50 - 27, the largest prime below 2^50
using zptest::P63;  // 2^63 - 25

uint64_t rng_state = 0x13198A2E03707344ull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

Poly random_poly(int d, int64_t p) {
  Poly a((size_t)d + 1);
  for (auto &c : a) c = (int64_t)(next_word() % (uint64_t)p);
  if (a[(size_t)d] == 0) a[(size_t)d] = 1;
  return a;
}

Poly product(const Poly &a, const Poly &b, int64_t p) {
  const int da = (int)a.size() - 1, db = (int)b.size() - 1;
  Poly c(a.size() + b.size() - 1);
  std::vector<int64_t> W((size_t)polmul64s_itch(da, db));
  polmul64s_scr(a.data(), b.data(), c.data(), da, db, p, W.data());
  return c;
}

using Clock = std::chrono::steady_clock;

// Microseconds of one call of f on fresh copies of the inputs (the copy is
// not timed), the fastest of `reps`.
template <class F>
double one_call_us(F f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// The gcd inputs and working copies of one row.
struct Row {
  Poly a, b, wa, wb;
  int dA, dB;
  void refresh() {
    std::copy(a.begin(), a.end(), wa.begin());
    std::copy(b.begin(), b.end(), wb.begin());
  }
};

Row make_row(int n, int64_t p, bool planted) {
  Row r;
  if (planted) {
    const int dh = n / 4;
    Poly h = random_poly(dh, p);
    r.a = product(random_poly(n - dh, p), h, p);
    r.b = product(random_poly(n - 1 - dh, p), h, p);
  } else {
    r.a = random_poly(n, p);
    r.b = random_poly(n - 1, p);
  }
  r.dA = (int)r.a.size() - 1, r.dB = (int)r.b.size() - 1;
  r.wa = r.a, r.wb = r.b;
  return r;
}

// Euclid's algorithm against the half-gcd route entered at degree n (its
// crossover set to n: half-gcd steps while the pair is at least that long,
// Euclid's steps after), for balanced pairs of degree n: the table that
// chose the crossover (each modulus with its own base: the vector steps
// take p < 2^50).
void crossover_table(long base) {
  printf("\ncrossover: polgcd64s against the half-gcd route\n");
  printf("%8s %5s %6s %12s %12s %8s\n", "n", "bits", "base", "euclid_us",
         "hgcd_us", "ratio");
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    zp::fast::GcdCrossovers forced = zp::fast::gcd_crossovers(p);
    if (base > 1) forced.base = base;
    for (int n :
         {32, 64, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 4096}) {
      forced.half_gcd = n - 1;
      Row r = make_row(n, p, false);
      std::vector<int64_t> W(
          (size_t)zp::fast::gcd_by_half_gcd_itch(r.dA, r.dB, forced));
      auto euclid = [&] {
        r.refresh();
        benchmark::DoNotOptimize(
            polgcd64s(r.wa.data(), r.wb.data(), r.dA, r.dB, p));
        benchmark::ClobberMemory();
      };
      auto hgcd = [&] {
        r.refresh();
        benchmark::DoNotOptimize(zp::fast::gcd_by_half_gcd(
            r.wa.data(), r.wb.data(), r.dA, r.dB, p, W.data(), forced));
        benchmark::ClobberMemory();
      };
      const double e = zpbench::time_us(euclid, 7),
                   h = zpbench::time_us(hgcd, 7);
      printf("%8d %5d %6lld %12.1f %12.1f %8.3f\n", n, bits,
             (long long)forced.base, e, h, h / e);
      fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  printf("processor: %s\n", zpbench::processor_name().c_str());
  if (argc > 1 && strcmp(argv[1], "--crossover") == 0) {
    crossover_table(argc > 2 ? atol(argv[2]) : 0);
    return 0;
  }
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s _nmod_poly_gcd\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  printf("fastest of alternated calls, microseconds\n");
  printf("%8s %5s %8s %12s %12s %12s %10s %10s %8s\n", "n", "bits", "inputs",
         "scr_us", "classic_us", "flint_us", "scr/clas", "scr/flint", "W/coef");
  const int sizes[] = {100, 1000, 10000, 100000};
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    for (int n : sizes) {
      for (bool planted : {false, true}) {
        Row r = make_row(n, p, planted);
        std::vector<int64_t> W((size_t)polgcd64s_itch(r.dA, r.dB));
        const bool with_classical = n < 100000;
        const int reps = n >= 100000 ? 5 : n >= 10000 ? 9 : 31;
        // Calls of a few microseconds are timed in batches of `inner`.
        const int inner = n <= 100 ? 200 : n <= 1000 ? 10 : 1;
        double scr = 1e300, clas = 1e300, fl = 1e300;
        int d_scr = 0, d_clas = 0;
        Poly g_scr, g_clas;
#ifdef ZP_HAVE_FLINT
        nmod_t mod;
        nmod_init(&mod, (ulong)p);
        Poly g_fl((size_t)r.dB + 1);
        long len_fl = 0;
#endif
        for (int k = 0; k < reps; k++) {
          scr = std::min(scr, one_call_us([&] {
                                for (int i = 0; i < inner; i++) {
                                  r.refresh();
                                  d_scr =
                                      polgcd64s_scr(r.wa.data(), r.wb.data(),
                                                    r.dA, r.dB, p, W.data());
                                  benchmark::ClobberMemory();
                                }
                              }) / inner);
          g_scr.assign(r.wa.begin(), r.wa.begin() + d_scr + 1);
          if (with_classical) {
            clas = std::min(clas, one_call_us([&] {
                                    for (int i = 0; i < inner; i++) {
                                      r.refresh();
                                      d_clas =
                                          polgcd64s(r.wa.data(), r.wb.data(),
                                                    r.dA, r.dB, p);
                                      benchmark::ClobberMemory();
                                    }
                                  }) / inner);
            g_clas.assign(r.wa.begin(), r.wa.begin() + d_clas + 1);
          }
#ifdef ZP_HAVE_FLINT
          fl = std::min(fl, one_call_us([&] {
                              for (int i = 0; i < inner; i++) {
                                len_fl = _nmod_poly_gcd(
                                    (ulong *)g_fl.data(),
                                    (const ulong *)r.a.data(), r.dA + 1,
                                    (const ulong *)r.b.data(), r.dB + 1, mod);
                                benchmark::ClobberMemory();
                              }
                            }) / inner);
#endif
        }
        // The refresh copies are inside the timed calls of both of ours:
        // time them alone and take them off.
        const double copy = one_call_us([&] {
                              for (int i = 0; i < inner; i++) {
                                r.refresh();
                                benchmark::ClobberMemory();
                              }
                            }) /
                            inner;
        scr -= copy;
        if (with_classical) {
          clas -= copy;
          if (g_clas != g_scr)
            printf("n %d: results differ from polgcd64s\n", n);
        }
#ifdef ZP_HAVE_FLINT
        // _nmod_poly_gcd leaves the gcd unnormalised: made monic here.
        if (len_fl > 0) {
          const uint64_t u = (uint64_t)zp::inv_mod(g_fl[(size_t)len_fl - 1], p);
          for (long i = 0; i < len_fl; i++)
            g_fl[(size_t)i] = (int64_t)zp::mulmod_word(
                (uint64_t)g_fl[(size_t)i], u, (uint64_t)p);
        }
        if (len_fl != d_scr + 1 ||
            !std::equal(g_scr.begin(), g_scr.end(), g_fl.begin()))
          printf("n %d: results differ from FLINT\n", n);
#endif
        char cl[32] = "-", rc[32] = "-", ff[32] = "-", rf[32] = "-";
        if (with_classical) {
          snprintf(cl, sizeof cl, "%.1f", clas);
          snprintf(rc, sizeof rc, "%.4f", scr / clas);
        }
        if (fl < 1e300) {
          snprintf(ff, sizeof ff, "%.1f", fl);
          snprintf(rf, sizeof rf, "%.3f", scr / fl);
        }
        printf("%8d %5d %8s %12.1f %12s %12s %10s %10s %8.2f\n", n, bits,
               planted ? "common" : "coprime", scr, cl, ff, rc, rf,
               (double)W.size() / (double)(r.dA + r.dB + 2));
        fflush(stdout);
      }
    }
  }
  return 0;
}
