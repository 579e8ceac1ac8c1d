/* A program with its own polmul64s and its own generator and trap words.
 * The library's calls between its routines must reach the library's own
 * definitions (a user's add64s or polmul64s must not change what polroots64s
 * computes), while its exported data objects stay the program's: the header
 * documents seed, mult and __int128zero as words the program sets.  Prints
 * one line per failed check and exits 1 if there was any. */
#include <stdio.h>
#include <stdlib.h>

#include "zpoly64.h"

/* The program's definitions of the library's data objects: the library must
 * read and write these, not its own copies.  A non-zero divisor makes the
 * zero-divide trap return instead of raising SIGFPE. */
UINT64 seed = 7;
UINT64 mult = 11;
int __int128zero = 1;

static int own_polmul_calls;

/* Wrong on purpose: right degree, every coefficient 1. */
int polmul64s(const int64_t *A, const int64_t *B, int64_t *C, int dA, int dB,
              int64_t p) {
  (void)A, (void)B, (void)p;
  own_polmul_calls++;
  if (dA < 0 || dB < 0) return -1;
  for (int i = 0; i <= dA + dB; i++) C[i] = 1;
  return dA + dB;
}

static int failures;

static void check(int ok, const char *what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    failures++;
  }
}

static int64_t mulmod_ref(int64_t a, int64_t b, int64_t p) {
  return (int64_t)((unsigned __int128)a * (unsigned __int128)b % (UINT64)p);
}

/* P[0..n] <- prod (x - V[i]) mod p, one linear factor at a time. */
static void product_ref(const int64_t *V, int n, int64_t *P, int64_t p) {
  P[0] = 1;
  for (int k = 0; k < n; k++) {
    int64_t minus_v = V[k] == 0 ? 0 : p - V[k];
    P[k + 1] = P[k];
    for (int i = k; i > 0; i--)
      P[i] =
          (int64_t)(((UINT64)P[i - 1] + (UINT64)mulmod_ref(P[i], minus_v, p)) %
                    (UINT64)p);
    P[0] = mulmod_ref(P[0], minus_v, p);
  }
}

static int compare_words(const void *a, const void *b) {
  int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
  return (x > y) - (x < y);
}

enum { MAX_ROOTS = 16 };

struct root_case {
  const char *name;
  int64_t p;
  int n;
  int64_t roots[MAX_ROOTS]; /* ascending, distinct */
};

static const struct root_case cases[] = {
    {"small prime, zero among the roots",
     1000003,
     9,
     {0, 1, 2, 3, 5, 100, 4242, 999999, 1000002}},
    {"2^63 - 25, edge residues",
     INT64_C(9223372036854775783),
     12,
     {1, 2, 3, 7, 65536, INT64_C(4294967296), INT64_C(4294967297),
      INT64_C(4611686018427387904), INT64_C(9223372036854775781),
      INT64_C(9223372036854775782), 12345678901, 98765432109}},
};

/* The library's product tree and root finder both multiply through
 * polmul64s; neither may reach the program's. */
static void check_library_products(const struct root_case *c) {
  int64_t roots[MAX_ROOTS], expect[MAX_ROOTS + 1], A[MAX_ROOTS + 1];
  int64_t V[MAX_ROOTS], W[3 * MAX_ROOTS + 2];
  int n = c->n;
  char what[160];
  for (int i = 0; i < n; i++) roots[i] = c->roots[i];
  qsort(roots, (size_t)n, sizeof roots[0], compare_words);
  product_ref(roots, n, expect, c->p);

  int before = own_polmul_calls, same = 1;
  polLambda64s(roots, n, A, W, c->p);
  for (int i = 0; i <= n; i++) same &= A[i] == expect[i];
  snprintf(what, sizeof what, "%s: polLambda64s product", c->name);
  check(same, what);

  for (int i = 0; i <= n; i++) A[i] = expect[i];
  int found = polroots64s(A, n, V, W, c->p);
  qsort(V, (size_t)(found > 0 ? found : 0), sizeof V[0], compare_words);
  same = found == n;
  for (int i = 0; same && i < n; i++) same &= V[i] == roots[i];
  snprintf(what, sizeof what, "%s: polroots64s found %d of %d roots", c->name,
           found, n);
  check(same, what);
  snprintf(what, sizeof what,
           "%s: the library called the program's polmul64s %d times", c->name,
           own_polmul_calls - before);
  check(own_polmul_calls == before, what);
}

int main(void) {
  for (size_t k = 0; k < sizeof cases / sizeof cases[0]; k++)
    check_library_products(&cases[k]);

  /* The program's own calls reach its own definition. */
  int64_t a[2] = {2, 3}, b[2] = {4, 5}, c[3] = {0, 0, 0};
  int before = own_polmul_calls;
  int d = polmul64s(a, b, c, 1, 1, 101);
  check(own_polmul_calls == before + 1 && d == 2 && c[0] == 1 && c[1] == 1 &&
            c[2] == 1,
        "the program's call to polmul64s reached another definition");

  /* polroots64s resets the generator to seed 1 and a fixed multiplier
   * before splitting, and splitting advances it: those writes land in the
   * program's words. */
  check(mult == UINT64_C(6364136223846793003),
        "polroots64s did not set the program's mult");
  check(seed != 1, "polsplit64s did not advance the program's seed");

  /* rand64s reads and advances the program's words (seed <- seed mult^2);
   * the draw is the one the install test expects from the same words. */
  seed = 1;
  mult = UINT64_C(0x5851F42D4C957F2B);
  int64_t r = rand64s(1000000007);
  check(seed == mult * mult, "rand64s did not advance the program's seed");
  check(r == 125485981, "rand64s drew from other words than the program's");

  /* The trap divides by the program's __int128zero (1): it returns, and
   * div128 by 0 leaves its operand as it was. */
  UINT128 w = {UINT64_C(0x0123456789abcdef), 42};
  div128(w, 0);
  check(w[0] == UINT64_C(0x0123456789abcdef) && w[1] == 42,
        "div128 by zero changed its operand");

  if (failures == 0) printf("interposition: all checks passed\n");
  return failures != 0;
}
