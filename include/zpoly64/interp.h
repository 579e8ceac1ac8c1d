/* zpoly64 interp: sparse interpolation of a black-box polynomial with
 * integer coefficients (the sparseinterp pipeline) as a library call.
 *
 * Link with -lzpoly64interp.  Unlike the core library this one allocates,
 * may start threads (opt.jobs) and uses GMP inside.  No routine exits,
 * aborts or lets a C++ exception out: every failure is a status code and a
 * one-line message in the result.
 *
 * A black box is either a callback (zpi_interpolate) or one of
 * sparseinterp's built-in boxes by its text (zpi_interpolate_box).  Runs on
 * several threads at once share no state. */
#ifndef ZPOLY64_INTERP_H
#define ZPOLY64_INTERP_H

#include <stdint.h>
#include <stdio.h>

#if defined(ZPOLY64_INTERP_BUILDING)
#define ZPI_API __attribute__((visibility("default")))
#else
#define ZPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of a result. */
enum {
  ZPI_OK = 0,
  ZPI_BAD_INPUT = 1,  /* options or box text out of range or malformed */
  ZPI_FAILED = 2,     /* the polynomial could not be recovered or the
                         result did not verify */
  ZPI_BOX_FAILED = 3, /* the callback returned non-zero or a value outside
                         [0, p), or a cmd: program answered wrongly */
  ZPI_OUT_OF_MEMORY = 4
};

/* The black box: values[i] = f(points[i*nvars .. i*nvars + nvars)) mod p for
 * i < count, each in [0, p); the points are residues in [0, p), p an odd
 * prime below 2^63.  Return 0, or non-zero when the box failed (the run
 * stops with ZPI_BOX_FAILED).  With jobs > 1 it is called from several
 * threads at once, each call with its own points and values. */
typedef int (*zpi_eval_fn)(void *ctx, int64_t p, int nvars, int64_t count,
                           const int64_t *points, int64_t *values);

/* Receives each step line of a run (no newline): one call at a time, from
 * the calling thread or, for a progress line, a thread of the run. */
typedef void (*zpi_log_fn)(void *ctx, const char *line);

typedef struct zpi_options {
  int nvars;              /* callback: the variables, 1 to 4096; built-in
                             box: 0 (the box's own) or its count */
  int64_t degree;         /* largest exponent of every variable, or -1
                             (default): the box's own bounds; a callback
                             needs degree or degrees */
  const int64_t *degrees; /* or one largest exponent per variable (as many
                             as the box's variables; NULL: unused) */
  int64_t primes;         /* primes for the coefficients: 0 (default) adds
                             primes until the result settles, else 1..4096 */
  int64_t verify;         /* random points checked at a fresh prime,
                             0..1000000; default 2 */
  uint64_t seed;          /* the random shifts and points */
  int jobs;               /* threads calling the box at once, 1..1024;
                             default 1 */
  int64_t max_terms;      /* the run fails past this many terms, 1..131071
                             (default) */
  zpi_log_fn log;         /* step lines to log(log_ctx, line), or NULL */
  void *log_ctx;
  FILE *log_file;    /* step lines written there too, or NULL */
  int64_t min_batch; /* callback: probes a call, 0 (default) to 4096,
                        those past a request kept for the next.  0: as
                        many past a request as cost one call's overhead,
                        from the calls timed so far; K > 0: at least K
                        (1: exactly the probes needed, for a slow box) */
} zpi_options;

/* The opaque result of a run. */
typedef struct zpi_result zpi_result;

/* Fills *opt with the defaults (no log). */
ZPI_API void zpi_options_init(zpi_options *opt);

/* Interpolates the callback box; never NULL (free it with zpi_result_free). */
ZPI_API zpi_result *zpi_interpolate(const zpi_options *opt, zpi_eval_fn eval,
                                    void *ctx);
/* Interpolates a built-in box: "det:FAMILY:N", "expr:TEXT", "expr:@FILE",
 * "terms:FILE" or "cmd:PROGRAM ARG..." (opt->nvars variables x1.., with
 * degree bounds); never NULL. */
ZPI_API zpi_result *zpi_interpolate_box(const char *box,
                                        const zpi_options *opt);

/* ZPI_OK or one of the failure codes. */
ZPI_API int zpi_status(const zpi_result *r);
/* One line: the reason of a failure, or a summary of the result. */
ZPI_API const char *zpi_message(const zpi_result *r);
/* Terms of the polynomial (0 on failure), largest exponents first. */
ZPI_API int64_t zpi_nterms(const zpi_result *r);
/* Variables of the polynomial (the box's; 0 on failure). */
ZPI_API int zpi_nvars(const zpi_result *r);
/* Name of variable j < nvars ("x1" .. for a callback box); NULL past. */
ZPI_API const char *zpi_variable(const zpi_result *r, int j);
/* The nvars exponents of term i < nterms; NULL past. */
ZPI_API const int64_t *zpi_exponents(const zpi_result *r, int64_t i);
/* The coefficient of term i < nterms in decimal, signed; NULL past. */
ZPI_API const char *zpi_coefficient(const zpi_result *r, int64_t i);
/* Primes the coefficients were recovered with. */
ZPI_API int64_t zpi_nprimes(const zpi_result *r);
/* The zpi_nprimes primes, in the order used. */
ZPI_API const int64_t *zpi_primes(const zpi_result *r);
/* The prime of the check, 0 when none was made. */
ZPI_API int64_t zpi_verify_prime(const zpi_result *r);
/* Frees r (NULL is ignored). */
ZPI_API void zpi_result_free(zpi_result *r);

#ifdef __GNU_MP__
/* Sets out (initialised by the caller) to the coefficient of term i; 0, or
 * -1 when i is out of range.  Declared when gmp.h is included first. */
ZPI_API int zpi_coefficient_mpz(const zpi_result *r, int64_t i, mpz_t out);
#endif

#ifdef __cplusplus
}
#endif

#endif
