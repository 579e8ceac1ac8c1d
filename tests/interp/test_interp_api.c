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

#include "check.h"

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

/* The batches asked of a callback.  The box is (1 + x1)^14 (1 + x2)^14:
 * 225 terms, so a run makes a few dozen requests, each point two powers.
 * A call costs a sleep of call_us plus point_us a point, to look like a
 * call into an interpreter or like a slow box.  Only what holds whatever
 * the times is checked (a loaded machine may time the calls anyhow); the
 * batches on given costs are in tests/sparseinterp/test_call_cost.cpp. */
enum { kBinomial = 14, kRecorded = 4096 };

typedef struct {
  int call_us, point_us;
  int calls;
  int64_t points, smallest, largest; /* smallest of more than one point */
  /* The calls and points of the first prime while they come in a row. */
  int first_calls;
  int64_t first_p, recorded;
  int first_done;
  int64_t seen[kRecorded * 2];
} counted;

static int eval_binomial(void *ctx, int64_t p, int nvars, int64_t count,
                         const int64_t *points, int64_t *values) {
  counted *c = ctx;
  if (nvars != 2) return 7;
  if (c) {
    c->calls++;
    c->points += count;
    if (count > 1 && (c->smallest == 0 || count < c->smallest))
      c->smallest = count;
    if (count > c->largest) c->largest = count;
    if (c->first_p == 0) c->first_p = p;
    if (p != c->first_p) c->first_done = 1;
    if (!c->first_done) c->first_calls++;
    for (int64_t i = 0; i < count && !c->first_done; i++)
      if (c->recorded < kRecorded) {
        c->seen[2 * c->recorded] = points[2 * i];
        c->seen[2 * c->recorded + 1] = points[2 * i + 1];
        c->recorded++;
      }
    int64_t us = c->call_us + c->point_us * count;
    if (us > 0) usleep((useconds_t)us);
  }
  for (int64_t i = 0; i < count; i++) {
    unsigned __int128 a = (uint64_t)power_mod((points[2 * i] + 1) % p,
                                              kBinomial, p),
                      b = (uint64_t)power_mod((points[2 * i + 1] + 1) % p,
                                              kBinomial, p);
    values[i] = (int64_t)(a * b % (uint64_t)p);
  }
  return 0;
}

/* Every term C(14, i) C(14, j) x1^i x2^j found, and nothing else. */
static void check_binomial(const char *what, const zpi_result *r) {
  int64_t C[kBinomial + 1] = {1};
  for (int n = 1; n <= kBinomial; n++)
    for (int k = n; k > 0; k--) C[k] += C[k - 1];
  CHECK(zpi_status(r) == ZPI_OK, "%s: status %d: %s", what, zpi_status(r),
        zpi_message(r));
  CHECK(zpi_nterms(r) == (kBinomial + 1) * (kBinomial + 1), "%s: %lld terms",
        what, (long long)zpi_nterms(r));
  for (int64_t t = 0; t < zpi_nterms(r); t++) {
    const int64_t *e = zpi_exponents(r, t);
    char want[32];
    snprintf(want, sizeof want, "%lld", (long long)(C[e[0]] * C[e[1]]));
    CHECK(strcmp(zpi_coefficient(r, t), want) == 0,
          "%s: x1^%lld x2^%lld: %s, expected %s", what, (long long)e[0],
          (long long)e[1], zpi_coefficient(r, t), want);
  }
}

static zpi_result *run_binomial(int64_t min_batch, int jobs, counted *c) {
  zpi_options opt;
  zpi_options_init(&opt);
  opt.nvars = 2;
  opt.degree = kBinomial;
  opt.min_batch = min_batch;
  opt.jobs = jobs;
  return zpi_interpolate(&opt, eval_binomial, c);
}

static void test_batches(void) {
  static const struct {
    const char *what;
    int64_t min_batch;
    int call_us, point_us;
  } cases[] = {
      /* each sized case after its exactly case */
      {"exactly the probes", 1, 1000, 0}, {"sized from the calls", 0, 1000, 0},
      {"at least 100", 100, 1000, 0},     {"exactly, slow points", 1, 0, 100},
      {"sized, slow points", 0, 0, 100},
  };
  enum { kCases = sizeof cases / sizeof cases[0] };
  static counted got[kCases];
  for (int i = 0; i < kCases; i++) {
    counted *c = &got[i];
    memset(c, 0, sizeof *c);
    c->call_us = cases[i].call_us;
    c->point_us = cases[i].point_us;
    zpi_result *r = run_binomial(cases[i].min_batch, 1, c);
    check_binomial(cases[i].what, r);
    zpi_result_free(r);
    CHECK(c->largest <= 4096, "%s: a call of %lld points", cases[i].what,
          (long long)c->largest);
    CHECK(c->recorded < kRecorded, "%s: %lld points at the first prime",
          cases[i].what, (long long)c->recorded);
  }
  const counted *exact = &got[0], *sized = &got[1], *least = &got[2];
  /* Exactly the probes: one call a request, every probe used. */
  CHECK(exact->points <= sized->points && exact->points <= least->points,
        "exactly: %lld points, more than %lld or %lld",
        (long long)exact->points, (long long)sized->points,
        (long long)least->points);
  /* Sized batches: never fewer probes than a request, so never more calls
   * than requests, and fewer at the first prime, whose third call asks
   * for twice its request to tell the costs apart. */
  for (int i = 1; i < kCases; i += 3) {
    const counted *c = &got[i], *e = &got[i - 1];
    CHECK(c->first_calls < e->first_calls && c->calls < e->calls &&
              c->points >= e->points,
          "%s: %d calls (%d at the first prime) and %lld points for %d "
          "requests (%d) of %lld",
          cases[i].what, c->calls, c->first_calls, (long long)c->points,
          e->calls, e->first_calls, (long long)e->points);
  }
  CHECK(least->smallest >= 100, "at least 100: a batch of %lld",
        (long long)least->smallest);
  CHECK(least->calls < exact->calls, "at least 100: %d calls for %d requests",
        least->calls, exact->calls);
  /* The same probes whatever the batches: at the first prime the points
   * asked for exactly are the first of those asked in batches. */
  for (int i = 1; i < kCases; i++) {
    const counted *c = &got[i];
    CHECK(c->first_p == exact->first_p && c->recorded >= exact->recorded &&
              memcmp(c->seen, exact->seen,
                     sizeof(int64_t) * 2 * (size_t)exact->recorded) == 0,
          "%s: other points than exactly the probes", cases[i].what);
  }
  /* Several threads calling at once, the batches sized from their calls. */
  zpi_result *r = run_binomial(0, 3, NULL);
  check_binomial("sized, three threads", r);
  zpi_result_free(r);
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
  test_batches();
  test_builtin_box();
  test_failing_boxes();
  test_bad_options();
  if (argc > 1) test_cmd_box(argv[1]);
  if (failures == 0) puts("ok");
  return failures != 0;
}
