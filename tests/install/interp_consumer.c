/* Built against an installed libzpoly64interp, once through pkg-config and
 * once through find_package; prints "ok" when it interpolates a callback
 * box and a built-in box correctly. */
#include <stdio.h>
#include <string.h>
#include <zpoly64/interp.h>

/* 5 x^3 y - 2 mod p, the points' residues below 2^63. */
static int box(void *ctx, int64_t p, int nvars, int64_t count, const int64_t *x,
               int64_t *v) {
  (void)ctx;
  for (int64_t i = 0; i < count; i++) {
    unsigned __int128 a = (uint64_t)x[i * nvars];
    unsigned __int128 m = a * a % (uint64_t)p * a % (uint64_t)p;
    m = m * (uint64_t)x[i * nvars + 1] % (uint64_t)p * 5 % (uint64_t)p;
    v[i] = (int64_t)((m + (uint64_t)p - 2) % (uint64_t)p);
  }
  return 0;
}

int main(void) {
  zpi_options opt;
  zpi_options_init(&opt);
  opt.nvars = 2;
  opt.degree = 3;
  zpi_result *r = zpi_interpolate(&opt, box, NULL);
  int bad = zpi_status(r) != ZPI_OK || zpi_nterms(r) != 2 ||
            strcmp(zpi_coefficient(r, 0), "5") != 0 ||
            zpi_exponents(r, 0)[0] != 3 || zpi_exponents(r, 0)[1] != 1 ||
            strcmp(zpi_coefficient(r, 1), "-2") != 0;
  zpi_result_free(r);
  zpi_options_init(&opt);
  r = zpi_interpolate_box("det:circulant:3", &opt);
  bad |= zpi_status(r) != ZPI_OK || zpi_nterms(r) != 4;
  zpi_result_free(r);
  puts(bad ? "wrong results" : "ok");
  return bad;
}
