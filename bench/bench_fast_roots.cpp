// The root finder's two fast steps against the classical routines and FLINT
// on the same operands, timed in one process, at degrees 10^2 .. 10^5 and
// p = 2^63 - 25 and the largest prime below 2^50:
//  - x^(p-1) mod f: polpowmod64s_scr, polpowmod64s and FLINT's
//    nmod_poly_powmod_x_ui_preinv with the inverse of rev(f) it needs;
//  - the roots of a product of distinct linear factors: polroots64s_scr,
//    polroots64s (its progress lines sent to /dev/null) and FLINT's
//    nmod_poly_roots.
// Prints medians, the ratios scr / classical and scr / FLINT, and the words
// of W per coefficient.  The classical routines are skipped above 10^4 and
// FLINT's roots at 10^5 unless --large is given (minutes per call).
// Pin it: taskset -c 14 build/release/bench/bench_fast_roots
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "batch_timing.h"
#include "rng.h"
#include "zpoly64.h"

#ifdef ZP_HAVE_FLINT
#include <flint/flint.h>
#include <flint/nmod_poly.h>
#include <flint/nmod_poly_factor.h>
#endif

namespace {

typedef std::vector<int64_t> Poly;

using zptest::P50;
using zptest::P63;

uint64_t rng_state = 0x3C6EF372FE94F82Bull;
uint64_t next_word() { return zptest::splitmix64(rng_state); }

// prod (x - r) over n distinct nonzero random r.
Poly product_of_roots(int n, int64_t p) {
  Poly r((size_t)n), f((size_t)n + 1), w((size_t)n + 2);
  for (int i = 0; i < n; i++) {
    for (;;) {
      int64_t x = 1 + (int64_t)(next_word() % (uint64_t)(p - 1));
      bool seen = false;
      for (int j = 0; j < i && !seen; j++) seen = r[(size_t)j] == x;
      if (!seen) {
        r[(size_t)i] = x;
        break;
      }
    }
  }
  polLambda64s(r.data(), n, f.data(), w.data(), p);
  return f;
}

Poly random_monic(int d, int64_t p) {
  Poly f((size_t)d + 1);
  for (auto &c : f) c = (int64_t)(next_word() % (uint64_t)p);
  f[(size_t)d] = 1;
  return f;
}

// Standard output to /dev/null around f (polroots64s prints progress).
template <class F>
void quietly(F f) {
  fflush(stdout);
  int saved = dup(1), null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  f();
  fflush(stdout);
  dup2(saved, 1);
  close(null);
  close(saved);
}

void heading(const char *what) {
  printf("\n%s\n", what);
  zpbench::print_scr_heading("degree", "W/coef");
}

void power_of_x(const int *sizes, int count) {
  heading("x^(p-1) mod f");
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    for (int k = 0; k < count; k++) {
      const int d = sizes[k];
      Poly f = random_monic(d, p), c((size_t)d), k2((size_t)d);
      std::vector<int64_t> W((size_t)polpowmod64s_itch(1, d));
      const int reps = d >= 100000 ? 1 : 5;
      int deg = 0;
      double scr = zpbench::time_us(
          [&] {
            int64_t x[2] = {0, 1};
            deg = polpowmod64s_scr(x, p - 1, f.data(), 1, d, c.data(), W.data(),
                                   p);
            benchmark::ClobberMemory();
          },
          reps);
      double clas = -1;
      if (d <= 10000) {
        std::vector<int64_t> w((size_t)(2 * d));
        clas = zpbench::time_us(
            [&] {
              int64_t x[2] = {0, 1};
              polpowmod64s(x, p - 1, f.data(), 1, d, k2.data(), w.data(), p);
              benchmark::ClobberMemory();
            },
            d >= 10000 ? 1 : reps);
        if (!std::equal(c.begin(), c.begin() + deg + 1, k2.begin()))
          printf("degree %d: results differ from polpowmod64s\n", d);
      }
      double fl = -1;
#ifdef ZP_HAVE_FLINT
      nmod_poly_t F, Finv, Frev, R;
      nmod_poly_init(F, (ulong)p);
      nmod_poly_init(Finv, (ulong)p);
      nmod_poly_init(Frev, (ulong)p);
      nmod_poly_init(R, (ulong)p);
      for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(F, i, (ulong)f[i]);
      fl = zpbench::time_us(
          [&] {
            nmod_poly_reverse(Frev, F, d + 1);
            nmod_poly_inv_series(Finv, Frev, d + 1);
            nmod_poly_powmod_x_ui_preinv(R, (ulong)(p - 1), F, Finv);
          },
          reps);
      bool same = nmod_poly_degree(R) == deg;
      for (int i = 0; i <= deg && same; i++)
        same = (int64_t)nmod_poly_get_coeff_ui(R, i) == c[(size_t)i];
      if (!same) printf("degree %d: results differ from FLINT\n", d);
      nmod_poly_clear(F);
      nmod_poly_clear(Finv);
      nmod_poly_clear(Frev);
      nmod_poly_clear(R);
#endif
      zpbench::print_scr_row(d, bits, scr, clas, fl, (double)W.size() / d);
    }
  }
}

void roots(const int *sizes, int count, bool large) {
  heading("roots of a product of distinct linear factors");
  for (int bits : {63, 50}) {
    const int64_t p = bits == 63 ? P63 : P50;
    for (int k = 0; k < count; k++) {
      const int d = sizes[k];
      Poly f = product_of_roots(d, p), a(f.size()), V((size_t)d);
      std::vector<int64_t> W((size_t)polroots64s_itch(d));
      const int reps = d >= 10000 ? 1 : 5;
      double scr = zpbench::time_us(
          [&] {
            std::copy(f.begin(), f.end(), a.begin());
            benchmark::DoNotOptimize(
                polroots64s_scr(a.data(), d, V.data(), W.data(), p));
            benchmark::ClobberMemory();
          },
          reps);
      double clas = -1;
      if (d <= 10000) {
        Poly b(f.size()), V2((size_t)d), w((size_t)(3 * d));
        quietly([&] {
          clas = zpbench::time_us(
              [&] {
                std::copy(f.begin(), f.end(), b.begin());
                polroots64s(b.data(), d, V2.data(), w.data(), p);
              },
              1);
        });
        if (V2 != V) printf("degree %d: roots differ from polroots64s\n", d);
      }
      double fl = -1;
#ifdef ZP_HAVE_FLINT
      if (d < 100000 || large) {
        nmod_poly_t F;
        nmod_poly_factor_t R;
        nmod_poly_init(F, (ulong)p);
        for (int i = 0; i <= d; i++) nmod_poly_set_coeff_ui(F, i, (ulong)f[i]);
        nmod_poly_factor_init(R);
        fl = zpbench::time_us([&] { nmod_poly_roots(R, F, 0); }, reps);
        if (R->num != d)
          printf("degree %d: FLINT found %d roots\n", d, (int)R->num);
        nmod_poly_factor_clear(R);
        nmod_poly_clear(F);
      }
#endif
      zpbench::print_scr_row(d, bits, scr, clas, fl, (double)W.size() / d);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  const bool large = argc > 1 && strcmp(argv[1], "--large") == 0;
  printf("processor: %s\n", zpbench::processor_name().c_str());
#ifdef ZP_HAVE_FLINT
  printf("baseline: FLINT %s\n", FLINT_VERSION);
#else
  printf("baseline: none (FLINT not found)\n");
#endif
  const int sizes[] = {100, 1000, 10000, 100000};
  power_of_x(sizes, 4);
  roots(sizes, 4, large);
  return 0;
}
