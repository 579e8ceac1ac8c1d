/* A black box for `sparseinterp cmd:`: evaluates the polynomial of a terms
 * file (lines "coefficient exponent...", as for terms:FILE) at the points
 * sparseinterp sends, modulo the prime of each batch.
 *
 *   terms_box [--delay-us N] FILE
 *
 * Protocol (apps/sparseinterp/README.md): a header line "p n count", then
 * count lines of n residues; the answer is count lines of one residue each.
 * --delay-us N spins N microseconds per point, to play an expensive box.
 * Products are Montgomery's (p odd) on 128-bit words; the powers of each
 * variable come from a table when its exponents are small. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef unsigned __int128 u128;

/* ---- the polynomial ---------------------------------------------------- */

typedef struct {
  int negative;
  char *digits; /* decimal, the coefficient's absolute value */
  uint64_t *e;  /* n exponents */
} Term;

static Term *terms;
static size_t nterms;
static long nvars = -1; /* -1: no term read yet */

/* "terms_box: FILE:LINE: reason" (no LINE when 0), exit status 1. */
static void die(const char *path, long line, const char *msg) {
  if (line)
    fprintf(stderr, "terms_box: %s:%ld: %s\n", path, line, msg);
  else
    fprintf(stderr, "terms_box: %s: %s\n", path, msg);
  exit(1);
}

static void read_terms(const char *path) {
  FILE *f = fopen(path, "r");
  if (!f) die(path, 0, strerror(errno));
  size_t cap = 0;
  char *line = NULL;
  size_t linecap = 0;
  long lineno = 0;
  ssize_t len;
  while ((len = getline(&line, &linecap, f)) >= 0) {
    lineno++;
    char *save = NULL, *tok[2];
    char *first = strtok_r(line, " \t\r\n\v\f", &save);
    if (!first || first[0] == '#') continue;
    tok[0] = first;
    const char *c = first + (first[0] == '-' || first[0] == '+');
    if (!*c || strspn(c, "0123456789") != strlen(c))
      die(path, lineno, "expected an integer coefficient");
    if (nterms == cap) {
      cap = cap ? 2 * cap : 64;
      terms = realloc(terms, cap * sizeof *terms);
      if (!terms) die(path, lineno, "out of memory");
    }
    Term *t = &terms[nterms++];
    t->negative = first[0] == '-';
    t->digits = strdup(c);
    size_t ecap = 8, ne = 0;
    t->e = malloc(ecap * sizeof *t->e);
    while ((tok[1] = strtok_r(NULL, " \t\r\n\v\f", &save))) {
      const char *s = tok[1];
      uint64_t v = 0;
      if (!*s) die(path, lineno, "empty exponent");
      for (; *s; s++) {
        const uint64_t d = (uint64_t)(*s - '0');
        if (*s < '0' || *s > '9' || v > ((UINT64_C(1) << 62) - 1 - d) / 10)
          die(path, lineno, "expected an exponent from 0 to 2^62 - 1");
        v = v * 10 + d;
      }
      if (ne == ecap) t->e = realloc(t->e, (ecap *= 2) * sizeof *t->e);
      t->e[ne++] = v;
    }
    if (nvars < 0) nvars = (long)ne;
    if ((long)ne != nvars)
      die(path, lineno, "not as many exponents as on the first term");
    if (!t->digits || !t->e) die(path, lineno, "out of memory");
  }
  free(line);
  if (ferror(f)) die(path, lineno, "read error");
  fclose(f);
}

/* ---- arithmetic modulo p ------------------------------------------------ */

static uint64_t p, pinv, r1, r2; /* -1/p mod 2^64, 2^64 mod p, 2^128 mod p */
static int odd;

static uint64_t mulmod(uint64_t a, uint64_t b) {
  return (uint64_t)((u128)a * b % p);
}

/* a b / 2^64 mod p, for a, b < p < 2^63 (p odd). */
static inline uint64_t redc(u128 t) {
  uint64_t m = (uint64_t)t * pinv;
  uint64_t u = (uint64_t)((t + (u128)m * p) >> 64);
  return u >= p ? u - p : u;
}
/* Products in the working form: Montgomery's for odd p, plain otherwise. */
static inline uint64_t mul(uint64_t a, uint64_t b) {
  return odd ? redc((u128)a * b) : mulmod(a, b);
}
static uint64_t to_form(uint64_t a) { return odd ? redc((u128)a * r2) : a; }
static uint64_t from_form(uint64_t a) { return odd ? redc(a) : a; }
static uint64_t one(void) { return odd ? r1 : 1 % p; }

static uint64_t power(uint64_t a, uint64_t e) {
  uint64_t r = one();
  while (e) {
    if (e & 1) r = mul(r, a);
    e >>= 1;
    if (e) a = mul(a, a);
  }
  return r;
}

static uint64_t *coef;   /* per term, in the working form */
static uint64_t *maxe;   /* per variable, the largest exponent */
static uint64_t **table; /* per variable: x^0 .. x^maxe, or NULL */
static const uint64_t kTable = 64;

static void set_prime(uint64_t q) {
  if (q == p) return;
  p = q;
  odd = (int)(p & 1);
  if (odd) {
    uint64_t inv = p; /* Newton: inverse of p modulo 2^64 */
    for (int i = 0; i < 6; i++) inv *= 2 - p * inv;
    pinv = (uint64_t)0 - inv;
    r1 = (uint64_t)(((u128)1 << 64) % p);
    r2 = mulmod(r1, r1);
  }
  for (size_t k = 0; k < nterms; k++) {
    uint64_t c = 0;
    for (const char *s = terms[k].digits; *s; s++)
      c = (uint64_t)(((u128)c * 10 + (uint64_t)(*s - '0')) % p);
    if (terms[k].negative && c) c = p - c;
    coef[k] = to_form(c);
  }
}

static uint64_t eval(const uint64_t *x) {
  for (long j = 0; j < nvars; j++) {
    uint64_t *t = table[j];
    if (!t) continue;
    t[0] = one();
    uint64_t xm = to_form(x[j]);
    for (uint64_t e = 1; e <= maxe[j]; e++) t[e] = mul(t[e - 1], xm);
  }
  uint64_t s = 0;
  for (size_t k = 0; k < nterms; k++) {
    uint64_t v = coef[k];
    const uint64_t *e = terms[k].e;
    for (long j = 0; j < nvars; j++) {
      if (e[j] == 0) continue;
      v = mul(v, table[j] ? table[j][e[j]] : power(to_form(x[j]), e[j]));
    }
    s += v;
    if (s >= p) s -= p;
  }
  return from_form(s);
}

/* ---- input and output --------------------------------------------------- */

static char inbuf[1 << 20];
static size_t inpos, inlen;

static int next_char(void) {
  if (inpos == inlen) {
    /* read(), not fread(): a batch must not wait for a full buffer. */
    ssize_t got;
    do got = read(0, inbuf, sizeof inbuf);
    while (got < 0 && errno == EINTR);
    inpos = 0;
    inlen = got > 0 ? (size_t)got : 0;
    if (inlen == 0) return EOF;
  }
  return (unsigned char)inbuf[inpos++];
}

/* The next decimal number; 0 at the end of the input, -1 on anything else. */
static int read_u64(uint64_t *v) {
  int c;
  do c = next_char();
  while (c == ' ' || c == '\n');
  if (c == EOF) return 0;
  if (c < '0' || c > '9') return -1;
  uint64_t x = 0;
  do {
    if (x > (UINT64_MAX - 9) / 10) return -1;
    x = x * 10 + (uint64_t)(c - '0');
    c = next_char();
  } while (c >= '0' && c <= '9');
  if (c != ' ' && c != '\n' && c != EOF) return -1;
  *v = x;
  return 1;
}

static char outbuf[1 << 16];
static size_t outlen;

static void put_u64(uint64_t x) {
  if (outlen > sizeof outbuf - 24) {
    fwrite(outbuf, 1, outlen, stdout);
    outlen = 0;
  }
  char tmp[24], *s = tmp + sizeof tmp;
  *--s = '\n';
  do *--s = (char)('0' + x % 10);
  while (x /= 10);
  memcpy(outbuf + outlen, s, (size_t)(tmp + sizeof tmp - s));
  outlen += (size_t)(tmp + sizeof tmp - s);
}

static void spin(long us) {
  struct timespec a, b;
  clock_gettime(CLOCK_MONOTONIC, &a);
  do clock_gettime(CLOCK_MONOTONIC, &b);
  while ((b.tv_sec - a.tv_sec) * 1000000L + (b.tv_nsec - a.tv_nsec) / 1000 <
         us);
}

int main(int argc, char **argv) {
  long delay = 0;
  const char *path = NULL;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--delay-us") == 0 && i + 1 < argc) {
      char *end;
      errno = 0;
      delay = strtol(argv[++i], &end, 10);
      if (errno || *end || delay < 0) {
        fprintf(stderr, "terms_box: --delay-us: expected microseconds\n");
        return 2;
      }
    } else if (!path && argv[i][0] != '-') {
      path = argv[i];
    } else {
      fprintf(stderr, "usage: terms_box [--delay-us N] FILE\n");
      return 2;
    }
  }
  if (!path) {
    fprintf(stderr, "usage: terms_box [--delay-us N] FILE\n");
    return 2;
  }
  read_terms(path);
  if (nvars < 0) nvars = 0;
  coef = malloc((nterms + 1) * sizeof *coef);
  maxe = calloc((size_t)nvars + 1, sizeof *maxe);
  table = calloc((size_t)nvars + 1, sizeof *table);
  for (size_t k = 0; k < nterms; k++)
    for (long j = 0; j < nvars; j++)
      if (terms[k].e[j] > maxe[j]) maxe[j] = terms[k].e[j];
  for (long j = 0; j < nvars; j++)
    if (maxe[j] <= kTable) table[j] = malloc((maxe[j] + 1) * sizeof **table);
  static char stdio_buf[1 << 16];
  setvbuf(stdout, stdio_buf, _IOFBF, sizeof stdio_buf);

  uint64_t *x = NULL;
  int status = 0;
  for (;;) {
    uint64_t q, n, count;
    int got = read_u64(&q);
    if (got == 0) break; /* end of input: done */
    if (got < 0 || read_u64(&n) != 1 || read_u64(&count) != 1) {
      fprintf(stderr, "terms_box: expected a header line \"p n count\"\n");
      status = 1;
      break;
    }
    if (q < 2 || q >= UINT64_C(1) << 63 || (nterms && (long)n != nvars)) {
      fprintf(stderr,
              "terms_box: header \"%llu %llu %llu\": expected a prime below "
              "2^63 and %ld variables\n",
              (unsigned long long)q, (unsigned long long)n,
              (unsigned long long)count, nvars);
      status = 1;
      break;
    }
    set_prime(q);
    x = realloc(x, ((size_t)n + 1) * sizeof *x);
    for (uint64_t i = 0; i < count && status == 0; i++) {
      for (uint64_t j = 0; j < n && status == 0; j++)
        if (read_u64(&x[j]) != 1 || x[j] >= p) {
          fprintf(stderr, "terms_box: point %llu: expected %llu residues\n",
                  (unsigned long long)i, (unsigned long long)n);
          status = 1;
        }
      if (status) break;
      if (delay) spin(delay);
      put_u64(nterms ? eval(x) : 0);
    }
    if (status) break;
    fwrite(outbuf, 1, outlen, stdout);
    outlen = 0;
    if (fflush(stdout) != 0) {
      status = 1;
      break;
    }
  }
  free(x);
  return status;
}
