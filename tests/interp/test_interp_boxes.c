/* Opened boxes, the options that name primes, degrees and variables, and
 * runs whose probes travel through a transport: an in-process transport
 * whose parts answer with boxes of their own must give the run without one,
 * and a part's failure must come back as the run's.  Through
 * include/zpoly64/interp.h alone.  argv[1]: the terms_box example program,
 * when built.  Prints one line per failed check; exits non-zero on any. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zpoly64/interp.h>

#include "check.h"

#define BOX "expr:3*x^2*y - 5*y^3 + 7 + 123456789012345678901*x*y*z"

/* Two results with the same variables, terms and primes. */
static void check_same(const char *what, const zpi_result *a,
                       const zpi_result *b) {
  CHECK(zpi_status(a) == ZPI_OK && zpi_status(b) == ZPI_OK, "%s: %s / %s", what,
        zpi_message(a), zpi_message(b));
  CHECK(zpi_nterms(a) == zpi_nterms(b) && zpi_nvars(a) == zpi_nvars(b),
        "%s: %lld / %lld terms", what, (long long)zpi_nterms(a),
        (long long)zpi_nterms(b));
  if (zpi_nterms(a) != zpi_nterms(b) || zpi_nvars(a) != zpi_nvars(b)) return;
  for (int64_t i = 0; i < zpi_nterms(a); i++) {
    CHECK(strcmp(zpi_coefficient(a, i), zpi_coefficient(b, i)) == 0,
          "%s: term %lld: %s / %s", what, (long long)i, zpi_coefficient(a, i),
          zpi_coefficient(b, i));
    CHECK(memcmp(zpi_exponents(a, i), zpi_exponents(b, i),
                 sizeof(int64_t) * (size_t)zpi_nvars(a)) == 0,
          "%s: term %lld: other exponents", what, (long long)i);
  }
  CHECK(zpi_nprimes(a) == zpi_nprimes(b) &&
            memcmp(zpi_primes(a), zpi_primes(b),
                   sizeof(int64_t) * (size_t)zpi_nprimes(a)) == 0 &&
            zpi_verify_prime(a) == zpi_verify_prime(b),
        "%s: other primes", what);
}

/* A transport within this process: part i answers with its own box, and
 * may be told to fail with a given code. */
enum { kParts = 2 };
typedef struct {
  zpi_box *box[kParts];
  int64_t *words[kParts];
  int64_t nwords[kParts];
  int requests[kParts];
  int fail_part, fail_code;
} local_parts;

static int local_send(void *ctx, int part, const int64_t *words,
                      int64_t nwords) {
  local_parts *t = ctx;
  free(t->words[part]);
  t->words[part] = malloc(sizeof(int64_t) * (size_t)nwords);
  if (!t->words[part]) return ZPI_OUT_OF_MEMORY;
  memcpy(t->words[part], words, sizeof(int64_t) * (size_t)nwords);
  t->nwords[part] = nwords;
  return 0;
}

static int local_receive(void *ctx, int part, int64_t *values, int64_t count,
                         char *why, size_t why_size) {
  local_parts *t = ctx;
  if (zpi_request_count(t->words[part], t->nwords[part]) != count) {
    snprintf(why, why_size, "part %d: the request is not for %lld values", part,
             (long long)count);
    return ZPI_FAILED;
  }
  if (part == t->fail_part) {
    snprintf(why, why_size, "part %d broke", part);
    return t->fail_code;
  }
  t->requests[part]++;
  return zpi_box_answer(t->box[part], t->words[part], t->nwords[part], values,
                        why, why_size);
}

static zpi_result *run_spread(const zpi_options *base, local_parts *t) {
  static const int widths[kParts] = {1, 2};
  zpi_options opt = *base;
  zpi_transport tr = {t, kParts, widths, local_send, local_receive};
  opt.transport = &tr;
  for (int i = 0; i < kParts; i++) {
    opt.jobs = widths[i];
    t->box[i] = zpi_box_open(BOX, &opt);
  }
  opt.jobs = base->jobs;
  zpi_box *b = zpi_box_open(BOX, &opt);
  zpi_result *r = zpi_run(b, &opt);
  zpi_box_free(b);
  for (int i = 0; i < kParts; i++) {
    zpi_box_free(t->box[i]);
    free(t->words[i]);
  }
  return r;
}

static void test_transport(void) {
  zpi_options opt;
  zpi_options_init(&opt);
  opt.verify = 400; /* long enough a check to be spread */
  opt.jobs = 1;
  zpi_result *plain = zpi_interpolate_box(BOX, &opt);
  local_parts t;
  memset(&t, 0, sizeof t);
  t.fail_part = -1;
  zpi_result *spread = run_spread(&opt, &t);
  check_same("through the transport", plain, spread);
  CHECK(t.requests[0] > 0 && t.requests[1] > 0,
        "the parts answered %d and %d requests", t.requests[0], t.requests[1]);
  zpi_result_free(spread);

  /* A part's failure is the run's, with its code and reason. */
  static const int codes[] = {ZPI_BOX_FAILED, ZPI_BAD_INPUT, ZPI_FAILED};
  for (int k = 0; k < 3; k++) {
    memset(&t, 0, sizeof t);
    t.fail_part = 1;
    t.fail_code = codes[k];
    zpi_result *r = run_spread(&opt, &t);
    CHECK(zpi_status(r) == codes[k] && strstr(zpi_message(r), "part 1 broke"),
          "failing part, code %d: %d: %s", codes[k], zpi_status(r),
          zpi_message(r));
    CHECK(zpi_nterms(r) == 0, "failing part: %lld terms",
          (long long)zpi_nterms(r));
    zpi_result_free(r);
  }
  zpi_result_free(plain);

  /* Words that are no request. */
  zpi_box *b = zpi_box_open(BOX, &opt);
  static const int64_t junk[][8] = {
      {9, 7, 3, 1},             /* no such kind */
      {2, 7, 3, 2, 1, 2, 3, 4}, /* points: 2 of 3 words, 5 given */
      {1, 7, 3, 4, 0, 0, 2, 1}, /* probes: scaled is 0 or 1 */
      {2, 7, 0, 1},             /* no variables */
      {2, 7, 3, 1, 1, 7, 3}};   /* a coordinate of p, not below it */
  static const int64_t lengths[] = {4, 8, 8, 4, 7};
  for (int k = 0; k < 5; k++) {
    int64_t v[8];
    char why[128] = "";
    /* Only the last is well formed, but not answerable. */
    CHECK((zpi_request_count(junk[k], lengths[k]) == -1) == (k < 4),
          "junk %d counted", k);
    CHECK(zpi_box_answer(b, junk[k], lengths[k], v, why, sizeof why) != 0 &&
              why[0],
          "junk %d answered", k);
  }
  /* A request for another box (two variables, not three). */
  const int64_t other[] = {2, 7, 2, 1, 3, 4};
  int64_t v;
  char why[128] = "";
  CHECK(zpi_box_answer(b, other, 6, &v, why, sizeof why) == ZPI_FAILED &&
            strstr(why, "another"),
        "a request for another box: %s", why);
  zpi_box_free(b);

  /* A transport out of range is bad input, before any probe. */
  const int none[1] = {0};
  zpi_transport bad = {&t, 1, none, local_send, local_receive};
  opt.transport = &bad;
  zpi_result *r = zpi_interpolate_box(BOX, &opt);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT, "a part of 0 threads: %d: %s",
        zpi_status(r), zpi_message(r));
  zpi_result_free(r);
}

static int eval_xy(void *ctx, int64_t p, int nvars, int64_t count,
                   const int64_t *points, int64_t *values) {
  (void)ctx;
  (void)nvars;
  for (int64_t i = 0; i < count; i++) {
    /* x^3 y + 2 */
    unsigned __int128 x = (uint64_t)points[2 * i],
                      y = (uint64_t)points[2 * i + 1];
    unsigned __int128 v =
        x * x % (uint64_t)p * x % (uint64_t)p * y % (uint64_t)p;
    values[i] = (int64_t)((v + 2) % (uint64_t)p);
  }
  return 0;
}

static void test_options(void) {
  zpi_options opt;
  zpi_options_init(&opt);

  /* Options from another version of the header. */
  opt.size = sizeof opt - 8;
  zpi_result *r = zpi_interpolate_box(BOX, &opt);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT && strstr(zpi_message(r), "size"),
        "options of another size: %d: %s", zpi_status(r), zpi_message(r));
  zpi_result_free(r);
  zpi_options_init(&opt);

  /* The primes given come first, in order. */
  const int64_t primes[] = {INT64_C(4179340454199820289), INT64_C(1000003),
                            INT64_C(998244353)};
  opt.prime_list = primes;
  opt.nprime_list = 3;
  r = zpi_interpolate_box(BOX, &opt);
  CHECK(zpi_status(r) == ZPI_OK && zpi_nprimes(r) >= 3 &&
            memcmp(zpi_primes(r), primes, sizeof primes) == 0,
        "prime list: %s", zpi_message(r));
  zpi_result_free(r);
  opt.nprime_list = 4097;
  r = zpi_interpolate_box(BOX, &opt);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT, "4097 primes: %s", zpi_message(r));
  zpi_result_free(r);
  zpi_options_init(&opt);

  /* Degree lists of one entry, of every variable, and of neither. */
  const int64_t degrees[] = {3, 2};
  const char *const names[] = {"alpha", "beta"};
  opt.nvars = 2;
  opt.degrees = degrees;
  opt.names = names;
  for (int64_t k = 0; k <= 3; k++) {
    opt.ndegrees = k;
    r = zpi_interpolate(&opt, eval_xy, NULL);
    if (k <= 2) {
      CHECK(zpi_status(r) == ZPI_OK && zpi_nterms(r) == 2 &&
                strcmp(zpi_variable(r, 0), "alpha") == 0 &&
                strcmp(zpi_variable(r, 1), "beta") == 0 &&
                zpi_exponents(r, 0)[0] == 3,
            "%lld degrees: %s", (long long)k, zpi_message(r));
    } else {
      CHECK(zpi_status(r) == ZPI_BAD_INPUT, "3 degrees of 2 variables: %s",
            zpi_message(r));
    }
    zpi_result_free(r);
  }
  /* Names must be identifiers, distinct. */
  const char *const twice[] = {"a", "a"};
  opt.names = twice;
  opt.ndegrees = 0;
  r = zpi_interpolate(&opt, eval_xy, NULL);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT, "a name twice: %s", zpi_message(r));
  zpi_result_free(r);
}

static void test_opened_boxes(const char *terms_box) {
  zpi_options opt;
  zpi_options_init(&opt);
  zpi_box *b = zpi_box_open("det:toeplitz:3", &opt);
  CHECK(zpi_box_status(b) == ZPI_OK && zpi_box_nvars(b) == 3 &&
            strstr(zpi_box_message(b), "in 3 variables"),
        "det:toeplitz:3: %s", zpi_box_message(b));
  /* A box runs again. */
  zpi_result *r1 = zpi_run(b, &opt), *r2 = zpi_run(b, &opt);
  check_same("the same box twice", r1, r2);
  zpi_result_free(r1);
  zpi_result_free(r2);
  zpi_box_free(b);

  b = zpi_box_open("det:nosuch:3", &opt);
  CHECK(zpi_box_status(b) == ZPI_BAD_INPUT && zpi_box_nvars(b) == 0,
        "det:nosuch:3: %d", zpi_box_status(b));
  zpi_result *r = zpi_run(b, &opt);
  CHECK(zpi_status(r) == ZPI_BAD_INPUT &&
            strcmp(zpi_message(r), zpi_box_message(b)) == 0,
        "a box that did not open: %s", zpi_message(r));
  zpi_result_free(r);
  zpi_box_free(b);
  zpi_box_free(NULL);
  CHECK(zpi_box_status(NULL) == ZPI_BAD_INPUT, "a NULL box");

  /* Options checked against the box when it opens. */
  const int64_t three[] = {1, 2, 3};
  opt.degrees = three;
  opt.ndegrees = 3;
  b = zpi_box_open("expr:x*y", &opt);
  CHECK(zpi_box_status(b) == ZPI_BAD_INPUT, "3 degrees for x*y: %s",
        zpi_box_message(b));
  zpi_box_free(b);
  zpi_options_init(&opt);

  if (!terms_box) return;
  /* A program's arguments are words of their own: a file name with a
   * blank, which a cmd: text would split. */
  char dir[64], path[128];
  snprintf(dir, sizeof dir, "interp boxes %d", (int)getpid());
  snprintf(path, sizeof path, "%s/terms file.txt", dir);
  mkdir(dir, 0700);
  FILE *f = fopen(path, "w");
  CHECK(f != NULL, "cannot write %s", path);
  if (!f) return;
  fputs("5 2 0\n-1 0 3\n", f);
  fclose(f);
  const char *argv[] = {terms_box, path, NULL};
  const char *const names[] = {"u", "v"};
  opt.nvars = 2;
  opt.degree = 3;
  opt.names = names;
  opt.box_timeout = 30;
  b = zpi_box_command(argv, &opt);
  r = zpi_run(b, &opt);
  CHECK(zpi_status(r) == ZPI_OK && zpi_nterms(r) == 2 &&
            strcmp(zpi_coefficient(r, 0), "5") == 0 &&
            strcmp(zpi_variable(r, 0), "u") == 0,
        "a file name with a blank: %s", zpi_message(r));
  zpi_result_free(r);
  zpi_box_free(b);
  remove(path);
  rmdir(dir);
  opt.box_timeout = -1;
  b = zpi_box_command(argv, &opt);
  CHECK(zpi_box_status(b) == ZPI_BAD_INPUT, "a timeout of -1 s: %s",
        zpi_box_message(b));
  zpi_box_free(b);
}

int main(int argc, char **argv) {
  test_transport();
  test_options();
  test_opened_boxes(argc > 1 ? argv[1] : NULL);
  if (failures == 0) puts("ok");
  return failures != 0;
}
