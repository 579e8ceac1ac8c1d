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
int (*const coefficient_mpz)(const zpi_result *, int64_t,
                             mpz_t) = zpi_coefficient_mpz;
#endif

int main(void) {
  zpi_options opt;
  zpi_options_init(&opt);
  return opt.jobs == 1 ? 0 : 1;
}
