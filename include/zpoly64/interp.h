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

#include <stddef.h>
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

/* A transport carries the probes and evaluations of a run to other
 * processes: the run splits each long request between its own threads and
 * the transport's parts (parts[i] threads each), encodes a part's share as
 * words, hands them to send(ctx, i, words, nwords) and later collects the
 * answer with receive(ctx, i, values, count, why, why_size).  On the other
 * side, zpi_box_answer turns the words into the values with the same box.
 * send and receive are called from the thread that started the run; they
 * return 0, or a failure code with a one-line reason in why. */
typedef struct zpi_transport {
  void *ctx;
  int nparts;       /* other processes, 1 to 1024 */
  const int *parts; /* the threads of each, 1 to 1024 */
  int (*send)(void *ctx, int part, const int64_t *words, int64_t nwords);
  int (*receive)(void *ctx, int part, int64_t *values, int64_t count, char *why,
                 size_t why_size);
} zpi_transport;

typedef struct zpi_options {
  size_t size;               /* sizeof (zpi_options), set by zpi_options_init:
                                a run refuses a size it does not know */
  int nvars;                 /* callback: the variables, 1 to 4096; built-in
                                box: 0 (the box's own) or its count */
  int64_t degree;            /* largest exponent of every variable, or -1
                                (default): the box's own bounds; a callback
                                needs degree or degrees */
  const int64_t *degrees;    /* or one largest exponent per variable (NULL:
                                unused) */
  int64_t ndegrees;          /* entries of degrees: 0 (as many as the box's
                                variables), 1 (one bound for all) or the box's
                                variables */
  int64_t primes;            /* primes for the coefficients: 0 (default) adds
                                primes until the result settles, else 1..4096 */
  const int64_t *prime_list; /* the primes to use first, distinct, below
                                2^63; the first recovers the support and
                                needs p - 1 free of prime factors >= 2^20
                                (NULL: a built-in prime) */
  int64_t nprime_list;       /* entries of prime_list, 0 to 4096 */
  int64_t verify;            /* random points checked at a fresh prime,
                                0..1000000; default 2 */
  uint64_t seed;             /* the random shifts and points */
  int jobs;                  /* threads calling the box at once, 1..1024;
                                default 1 */
  int64_t max_terms;         /* the run fails past this many terms, 1..131071
                                (default) */
  zpi_log_fn log;            /* step lines to log(log_ctx, line), or NULL */
  void *log_ctx;
  FILE *log_file;           /* step lines written there too, or NULL */
  zpi_log_fn progress;      /* progress lines of long steps (at most one a
                               second) to progress(log_ctx, line) instead of
                               the log; never at the same time as log */
  int64_t min_batch;        /* callback: probes a call, 0 (default) to 4096,
                               those past a request kept for the next.  0: as
                               many past a request as cost one call's
                               overhead, from the calls timed so far; K > 0:
                               at least K (1: exactly the probes needed, for
                               a slow box) */
  const char *const *names; /* a cmd: or callback box: its variables' names
                               (nvars identifiers), or NULL: x1, x2, ... */
  double box_timeout;       /* cmd: seconds a program may stay silent before
                               it is killed, 0 (default: 60) to 1000000 */
  const zpi_transport *transport; /* the probes go there too, or NULL */
} zpi_options;

/* The opaque result of a run. */
typedef struct zpi_result zpi_result;
/* An opened black box (zpi_box_open, zpi_box_command, zpi_box_callback). */
typedef struct zpi_box zpi_box;

/* Fills *opt with the defaults (no log). */
ZPI_API void zpi_options_init(zpi_options *opt);

/* Interpolates the callback box; never NULL (free it with zpi_result_free). */
ZPI_API zpi_result *zpi_interpolate(const zpi_options *opt, zpi_eval_fn eval,
                                    void *ctx);
/* Interpolates a built-in box: "det:FAMILY:N", "expr:TEXT", "expr:@FILE",
 * "terms:FILE" or "cmd:PROGRAM ARG..." (words split at blanks; opt->nvars
 * variables, with degree bounds); never NULL. */
ZPI_API zpi_result *zpi_interpolate_box(const char *box,
                                        const zpi_options *opt);

/* Opens a built-in box as zpi_interpolate_box reads it, with the options
 * checked against it (opt->jobs threads for its probes); never NULL: see
 * zpi_box_status.  Free it with zpi_box_free. */
ZPI_API zpi_box *zpi_box_open(const char *box, const zpi_options *opt);
/* The box of the program argv[0] run with the arguments argv[1..] (a NULL
 * ends argv), started without a shell, with opt->nvars variables named
 * opt->names; it needs degree bounds.  Never NULL. */
ZPI_API zpi_box *zpi_box_command(const char *const *argv,
                                 const zpi_options *opt);
/* The callback box of zpi_interpolate as an object; never NULL. */
ZPI_API zpi_box *zpi_box_callback(zpi_eval_fn eval, void *ctx,
                                  const zpi_options *opt);
/* ZPI_OK, or the failure code of opening it. */
ZPI_API int zpi_box_status(const zpi_box *b);
/* The box as "det:toeplitz:8 in 8 variables", or the reason it failed. */
ZPI_API const char *zpi_box_message(const zpi_box *b);
/* Its variables (0 when it failed to open). */
ZPI_API int zpi_box_nvars(const zpi_box *b);
/* Interpolates an opened box (opt as when it was opened, log and transport
 * aside); never NULL.  A box runs one call at a time. */
ZPI_API zpi_result *zpi_run(zpi_box *b, const zpi_options *opt);
/* Values a request of a transport asks for, or -1 when the words are not
 * one. */
ZPI_API int64_t zpi_request_count(const int64_t *words, int64_t nwords);
/* Answers a request of a transport with this box (values: as many as
 * zpi_request_count): 0, or a failure code and a one-line reason. */
ZPI_API int zpi_box_answer(zpi_box *b, const int64_t *words, int64_t nwords,
                           int64_t *values, char *why, size_t why_size);
/* Frees b (NULL is ignored). */
ZPI_API void zpi_box_free(zpi_box *b);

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
