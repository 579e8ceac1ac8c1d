/* The C interface of libzpoly64interp, through include/zpoly64/interp.h
 * alone (and gmp.h for the mpz accessor): callback boxes against their
 * known terms, a built-in box against its expansion, failing boxes and bad
 * options.  Prints one line per failed check; exits non-zero on any. */
#include <gmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zpoly64/interp.h>

static int failures = 0;

#define CHECK(cond, ...)                     \
  do {                                       \
    if (!(cond)) {                           \
      printf("%s:%d: ", __FILE__, __LINE__); \
      printf(__VA_ARGS__);                   \
      printf("\n");                          \
      failures++;                            \
    }                                        \
  } while (0)

/* A known sparse polynomial: coefficients as decimal text, so that those
 * past 64 bits need the Chinese remainder step. */
typedef struct {
  const char *coeff;
  int64_t e[3];
} term;

typedef struct {
  const term *terms;
  int nterms;
  int nvars;
} poly;

static int64_t power_mod(int64_t x, int64_t e, int64_t p) {
  unsigned __int128 r = 1, b = (uint64_t)x;
  for (; e > 0; e >>= 1) {
    if (e & 1) r = r * b % (uint64_t)p;
    b = b * b % (uint64_t)p;
  }
  return (int64_t)r;
}

static int64_t coeff_mod(const char *c, int64_t p) {
  mpz_t z;
  mpz_init_set_str(z, c, 10);
  int64_t r = (int64_t)mpz_fdiv_ui(z, (unsigned long)p);
  mpz_clear(z);
  return r;
}

static int eval_poly(void *ctx, int64_t p, int nvars, int64_t count,
                     const int64_t *points, int64_t *values) {
  const poly *f = ctx;
  if (nvars != f->nvars) return 7;
  for (int64_t i = 0; i < count; i++) {
    unsigned __int128 v = 0;
    for (int t = 0; t < f->nterms; t++) {
      unsigned __int128 m = (uint64_t)coeff_mod(f->terms[t].coeff, p);
      for (int j = 0; j < nvars; j++)
        m = m *
            (uint64_t)power_mod(points[i * nvars + j], f->terms[t].e[j], p) %
            (uint64_t)p;
      v = (v + m) % (uint64_t)p;
    }
    values[i] = (int64_t)v;
  }
  return 0;
}

/* Every expected term found once with its coefficient, and nothing else. */
static void check_terms(const char *what, const zpi_result *r, const term *want,
                        int nwant, int nvars) {
  CHECK(zpi_status(r) == ZPI_OK, "%s: status %d: %s", what, zpi_status(r),
        zpi_message(r));
  CHECK(zpi_nvars(r) == nvars, "%s: %d variables", what, zpi_nvars(r));
  CHECK(zpi_nterms(r) == nwant, "%s: %lld terms, expected %d", what,
        (long long)zpi_nterms(r), nwant);
  for (int64_t i = 0; i < zpi_nterms(r); i++) {
    const int64_t *e = zpi_exponents(r, i);
    int found = 0;
    for (int t = 0; t < nwant && !found; t++)
      if (memcmp(e, want[t].e, sizeof(int64_t) * (size_t)nvars) == 0) {
        found = 1;
        CHECK(strcmp(zpi_coefficient(r, i), want[t].coeff) == 0,
              "%s: term %d: coefficient %s, expected %s", what, t,
              zpi_coefficient(r, i), want[t].coeff);
        mpz_t z, w;
        mpz_init(z);
        mpz_init_set_str(w, want[t].coeff, 10);
        CHECK(zpi_coefficient_mpz(r, i, z) == 0 && mpz_cmp(z, w) == 0,
              "%s: term %d: the mpz coefficient differs", what, t);
        mpz_clear(z);
        mpz_clear(w);
      }
    CHECK(found, "%s: unexpected term %lld", what, (long long)i);
  }
}

/* eval_poly, counting its calls and the smallest batch of more than one
 * point (the check asks for single points). */
typedef struct {
  poly f;
  int calls;
  int64_t smallest;
} counted;

static int eval_counted(void *ctx, int64_t p, int nvars, int64_t count,
                        const int64_t *points, int64_t *values) {
  counted *c = ctx;
  c->calls++;
  if (count > 1 && (c->smallest == 0 || count < c->smallest))
    c->smallest = count;
  return eval_poly(&c->f, p, nvars, count, points, values);
}

static void test_min_batch(void) {
  static const term small[] = {
      {"3", {2, 1, 0}}, {"-5", {0, 3, 0}}, {"7", {0, 0, 0}}};
  int calls[2];
  for (int i = 0; i < 2; i++) {
    counted c = {{small, 3, 2}, 0, 0};
    zpi_options opt;
    zpi_options_init(&opt);
    opt.nvars = 2;
    opt.degree = 3;
    opt.min_batch = i ? 100 : 0;
    zpi_result *r = zpi_interpolate(&opt, eval_counted, &c);
    check_terms(i ? "min_batch 100" : "min_batch 0", r, small, 3, 2);
    CHECK(i == 0 || c.smallest >= 100, "a batch of %lld points",
          (long long)c.smallest);
    calls[i] = c.calls;
    zpi_result_free(r);
  }
  CHECK(calls[1] < calls[0], "min_batch: %d calls, %d without", calls[1],
        calls[0]);
}

static void test_callback_boxes(void) {
  static const term small[] = {
      {"3", {2, 1, 0}}, {"-5", {0, 3, 0}}, {"7", {0, 0, 0}}};
  /* 2^70 + 1 and -2^65: several primes, negative symmetric remainders. */
  static const term wide[] = {{"1180591620717411303425", {4, 0, 2}},
                              {"-36893488147419103232", {0, 1, 1}},
                              {"1", {1, 1, 1}}};
  static const struct {
    const char *what;
    poly f;
    int64_t degree;
    int jobs;
  } cases[] = {
      {"small, one thread", {small, 3, 2}, 3, 1},
      {"small, four threads", {small, 3, 2}, 3, 4},
      {"wide coefficients", {wide, 3, 3}, 4, 1},
      {"wide coefficients, three threads", {wide, 3, 3}, 4, 3},
  };
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    zpi_options opt;
    zpi_options_init(&opt);
    opt.nvars = cases[c].f.nvars;
    opt.degree = cases[c].degree;
    opt.jobs = cases[c].jobs;
    zpi_result *r = zpi_interpolate(&opt, eval_poly, (void *)&cases[c].f);
    check_terms(cases[c].what, r, cases[c].f.terms, cases[c].f.nterms,
                cases[c].f.nvars);
    CHECK(zpi_nprimes(r) >= 1 && zpi_primes(r)[0] > 0, "%s: no primes",
          cases[c].what);
    CHECK(zpi_verify_prime(r) > 0, "%s: not verified", cases[c].what);
    zpi_result_free(r);
  }
  /* Bounds given one per variable. */
  zpi_options opt;
  zpi_options_init(&opt);
  const int64_t degrees[] = {2, 3};
  poly f = {small, 3, 2};
  opt.nvars = 2;
  opt.degrees = degrees;
  zpi_result *r = zpi_interpolate(&opt, eval_poly, &f);
  check_terms("one bound per variable", r, small, 3, 2);
  CHECK(strcmp(zpi_variable(r, 0), "x1") == 0, "first variable %s",
        zpi_variable(r, 0));
  zpi_result_free(r);
}

static int lines = 0;
static void count_line(void *ctx, const char *line) {
  (void)ctx;
  if (line[0]) lines++;
}

static void test_builtin_box(void) {
  /* det of the symmetric Toeplitz matrix of x0, x1, x2. */
  static const term det3[] = {
      {"1", {3, 0, 0}}, {"-2", {1, 2, 0}}, {"2", {0, 2, 1}}, {"-1", {1, 0, 2}}};
  zpi_options opt;
  zpi_options_init(&opt);
  opt.log = count_line;
  zpi_result *r = zpi_interpolate_box("det:toeplitz:3", &opt);
  check_terms("det:toeplitz:3", r, det3, 4, 3);
  CHECK(zpi_variable(r, 2) && strcmp(zpi_variable(r, 2), "x2") == 0,
        "det variables");
  CHECK(lines > 0, "no step lines logged");
  zpi_result_free(r);

  zpi_options_init(&opt);
  r = zpi_interpolate_box("expr:3*x^2*y - 5*y^3 + 7", &opt);
  static const term expr[] = {
      {"3", {2, 1, 0}}, {"-5", {0, 3, 0}}, {"7", {0, 0, 0}}};
  check_terms("expr box", r, expr, 3, 2);
  zpi_result_free(r);
}

static int fail_always(void *ctx, int64_t p, int nvars, int64_t count,
                       const int64_t *points, int64_t *values) {
  (void)ctx, (void)p, (void)nvars, (void)count, (void)points, (void)values;
  return 42;
}

/* Correct but for one value: p itself, not a residue. */
static int non_residue(void *ctx, int64_t p, int nvars, int64_t count,
                       const int64_t *points, int64_t *values) {
  int rc = eval_poly(ctx, p, nvars, count, points, values);
  values[count - 1] = p;
  return rc;
}

static void test_failing_boxes(void) {
  static const term small[] = {{"3", {2, 1, 0}}, {"7", {0, 0, 0}}};
  poly f = {small, 2, 2};
  static const struct {
    const char *what;
    zpi_eval_fn fn;
    const char *says;
  } cases[] = {
      {"non-zero return", fail_always, "returned 42"},
      {"value p", non_residue, "not a residue"},
  };
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++)
    for (int jobs = 1; jobs <= 3; jobs += 2) {
      zpi_options opt;
      zpi_options_init(&opt);
      opt.nvars = 2;
      opt.degree = 3;
      opt.jobs = jobs;
      zpi_result *r = zpi_interpolate(&opt, cases[c].fn, &f);
      CHECK(zpi_status(r) == ZPI_BOX_FAILED, "%s: status %d: %s", cases[c].what,
            zpi_status(r), zpi_message(r));
      CHECK(strstr(zpi_message(r), cases[c].says) &&
                strstr(zpi_message(r), "point ("),
            "%s: message '%s'", cases[c].what, zpi_message(r));
      CHECK(zpi_nterms(r) == 0 && zpi_exponents(r, 0) == NULL &&
                zpi_coefficient(r, 0) == NULL,
            "%s: terms after a failure", cases[c].what);
      zpi_result_free(r);
    }
}

static void test_bad_options(void) {
  static const term small[] = {{"3", {2, 1, 0}}};
  poly f = {small, 1, 2};
  static const struct {
    const char *what;
    const char *box; /* NULL: the callback */
    int nvars;
    int64_t degree;
    int jobs;
    int64_t verify, primes, max_terms;
    const char *says;
  } cases[] = {
      {"no variables", NULL, 0, 3, 1, 2, 0, 100, "nvars"},
      {"no degree", NULL, 2, -1, 1, 2, 0, 100, "degree"},
      {"negative degree", NULL, 2, -5, 1, 2, 0, 100, "degree"},
      {"no threads", NULL, 2, 3, 0, 2, 0, 100, "jobs"},
      {"negative verify", NULL, 2, 3, 1, -1, 0, 100, "verify"},
      {"negative primes", NULL, 2, 3, 1, 2, -3, 100, "primes"},
      {"no terms allowed", NULL, 2, 3, 1, 2, 0, 0, "max-terms"},
      {"unknown family", "det:nope:3", 0, -1, 1, 2, 0, 100, "nope"},
      {"variables of a box", "det:toeplitz:3", 2, -1, 1, 2, 0, 100, "nvars"},
      {"cmd: without degree", "cmd:true", 2, -1, 1, 2, 0, 100, "degree"},
      {"empty box", "", 0, -1, 1, 2, 0, 100, "empty"},
      {"batch past the most", NULL, 2, 3, 1, 2, 0, 100, "min_batch"},
  };
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
    zpi_options opt;
    zpi_options_init(&opt);
    opt.nvars = cases[c].nvars;
    opt.degree = cases[c].degree;
    opt.jobs = cases[c].jobs;
    opt.verify = cases[c].verify;
    opt.primes = cases[c].primes;
    opt.max_terms = cases[c].max_terms;
    if (strcmp(cases[c].says, "min_batch") == 0) opt.min_batch = 4097;
    zpi_result *r = cases[c].box ? zpi_interpolate_box(cases[c].box, &opt)
                                 : zpi_interpolate(&opt, eval_poly, &f);
    CHECK(zpi_status(r) == ZPI_BAD_INPUT, "%s: status %d: %s", cases[c].what,
          zpi_status(r), zpi_message(r));
    CHECK(strstr(zpi_message(r), cases[c].says) != NULL,
          "%s: message '%s' without '%s'", cases[c].what, zpi_message(r),
          cases[c].says);
    CHECK(zpi_nterms(r) == 0, "%s: terms", cases[c].what);
    zpi_result_free(r);
  }
  zpi_options opt;
  zpi_options_init(&opt);
  opt.nvars = 2;
  opt.degree = 3;
  zpi_result *r = zpi_interpolate(&opt, NULL, NULL);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT, "NULL callback: %d", zpi_status(r));
  zpi_result_free(r);
  r = zpi_interpolate_box("det:toeplitz:3", NULL);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT, "NULL options: %d", zpi_status(r));
  zpi_result_free(r);
  zpi_result_free(NULL);
}

/* The same terms file as a terms: box and through the example program
 * terms_box as a cmd: box. */
static void test_cmd_box(const char *terms_box) {
  static const term want[] = {{"-12345678901234567890123", {3, 0, 2}},
                              {"4", {1, 2, 0}},
                              {"1", {0, 0, 0}}};
  char path[64];
  snprintf(path, sizeof path, "interp_test_terms_%d.txt", (int)getpid());
  FILE *f = fopen(path, "w");
  CHECK(f != NULL, "cannot write %s", path);
  if (!f) return;
  for (int t = 0; t < 3; t++)
    fprintf(f, "%s %lld %lld %lld\n", want[t].coeff, (long long)want[t].e[0],
            (long long)want[t].e[1], (long long)want[t].e[2]);
  fclose(f);
  char box[4096];
  snprintf(box, sizeof box, "terms:%s", path);
  zpi_options opt;
  zpi_options_init(&opt);
  zpi_result *r = zpi_interpolate_box(box, &opt);
  check_terms("terms: box", r, want, 3, 3);
  zpi_result_free(r);
  snprintf(box, sizeof box, "cmd:%s %s", terms_box, path);
  opt.nvars = 3;
  opt.degree = 3;
  opt.jobs = 2;
  r = zpi_interpolate_box(box, &opt);
  check_terms("cmd: box", r, want, 3, 3);
  zpi_result_free(r);
  remove(path);
  /* Without its file the program ends before answering: the box failed. */
  r = zpi_interpolate_box(box, &opt);
  CHECK(zpi_status(r) == ZPI_BOX_FAILED, "cmd: box without its file: %d: %s",
        zpi_status(r), zpi_message(r));
  zpi_result_free(r);
}

/* argv[1]: the terms_box example program, when built. */
int main(int argc, char **argv) {
  test_callback_boxes();
  test_min_batch();
  test_builtin_box();
  test_failing_boxes();
  test_bad_options();
  if (argc > 1) test_cmd_box(argv[1]);
  if (failures == 0) puts("ok");
  return failures != 0;
}
