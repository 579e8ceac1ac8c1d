/* zpoly64/interp.h alone, then after gmp.h (its mpz accessor declared):
 * both compile cleanly as C99 and C++17, the header included twice. */
#ifdef WITH_GMP
#include <gmp.h>
#endif
/* clang-format off */
#include <zpoly64/interp.h>
#include <zpoly64/interp.h>
/* clang-format on */

#ifdef WITH_GMP
/* Declared (and so callable) only after gmp.h. */
static int coefficient_is_zero(const zpi_result *r) {
  mpz_t z;
  mpz_init(z);
  int zero = zpi_coefficient_mpz(r, 0, z) == 0 && mpz_sgn(z) == 0;
  mpz_clear(z);
  return zero;
}
#endif

int main(void) {
  zpi_options opt;
  zpi_options_init(&opt);
#ifdef WITH_GMP
  if (opt.jobs == 0) return coefficient_is_zero(NULL);
#endif
  return opt.jobs == 1 ? 0 : 1;
}
