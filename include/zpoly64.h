/*
 * zpoly64 -- exact arithmetic modulo word-sized primes, on 128/256-bit
 * unsigned integers, and on dense polynomials over Z_p (p < 2^63).
 *
 * Conventions used throughout this header:
 *  - Residues, p, points and exponents of the "64s" family are int64_t;
 *    residues lie in [0, p) and 2 <= p < 2^63.
 *  - A polynomial of degree dA is an array of dA + 1 coefficients, A[i]
 *    holding the coefficient of x^i; the zero polynomial has degree -1.
 *  - UINT128 / UINT256 arguments are addresses of 2 / 4 words, least
 *    significant first.  UINT128V is the two-word value returned in
 *    registers by the "i" variants.
 *  - The library never allocates: every result and scratch array is the
 *    caller's, with the sizes given beside each routine.
 *  - The only shared state is the generator words seed/mult (rand64s,
 *    polsplit64s, polroots64s and their _scr twins; these are not
 *    reentrant); the zero-divide trap, which reads __int128zero and writes
 *    __int128junk with a relaxed atomic store (race-free, so concurrent
 *    traps are safe); and standard output, written through the C library's
 *    stdio by vecprint64s, polprint64s and every routine that prints a
 *    message (poldiv64s and polgcd64s "division by zero", polgcd64s
 *    "failure", polsubmulP, polroots64s, polsplit64s and the split of their
 *    _scr twins, VandermondeSolve64s).  stdio takes the stream's lock per
 *    call, so a line from one call does not tear, but the lines of
 *    concurrent calls may interleave.  Everything else may run concurrently
 *    on disjoint arrays.
 *  - The library is built for plain x86-64.  On processors with AVX2 the
 *    long products, squares and divisions take vector kernels, chosen at
 *    run time per call; the results are the same words either way.
 */
#ifndef ZPOLY64_H
#define ZPOLY64_H

#include <stdint.h>

#if defined(ZPOLY64_BUILDING)
#define ZPOLY64_API __attribute__((visibility("default")))
#else
#define ZPOLY64_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shared types --------------------------------------------------- */

typedef uint64_t UINT64;
typedef UINT64 UINT128[2]; /* as a parameter: address of 2 words, low first */
typedef UINT64 UINT256[4]; /* as a parameter: address of 4 words, low first */

/* A two-word value returned by value (low word first), in rax:rdx. */
typedef struct UINT128V {
  UINT64 lo;
  UINT64 hi;
} UINT128V;

/* Pre-inverted modulus.  One-word form (recip1): d0 = d1 = d << shift,
 * inv = floor((2^128-1)/dn) - 2^64.  Two-word form (recip2): (d1,d0) =
 * D << shift, inv = floor((2^192-1)/Dn) - 2^64.  A plain value: passed and
 * returned by value, never modified. */
typedef struct RECIP {
  UINT64 shift;
  UINT64 inv;
  UINT64 d0;
  UINT64 d1;
} RECIP;

/* ---- Exported objects ----------------------------------------------- */

/* Generator state of rand64s; both 0 at load (draws are then all 0). */
ZPOLY64_API extern UINT64 seed;
ZPOLY64_API extern UINT64 mult;
/* Zero-divide trap: the library computes 128 / __int128zero into
 * __int128junk when an arithmetic precondition is broken.  At its load-time
 * value 0 this raises SIGFPE; a program that sets it non-zero makes the trap
 * return, and the routines then give the documented fallback results.  The
 * store to __int128junk is a relaxed atomic one, so threads may trap at once;
 * __int128zero is only read (set it before starting threads that may trap). */
ZPOLY64_API extern int __int128zero;
ZPOLY64_API extern int __int128junk;
/* Reserved 64-bit word, 0 at load; the library never touches it. */
ZPOLY64_API extern UINT64 CNTR;
/* One byte whose definition only compiles when UINT64 has 8 bytes. */
ZPOLY64_API extern char assert_UINT64_size[1];

/* ---- Scalar residues ------------------------------------------------- */

/* (a + b) mod p for residues a, b; branch-free. */
ZPOLY64_API int64_t add64s(int64_t a, int64_t b, int64_t p);
/* (a - b) mod p for residues a, b; branch-free. */
ZPOLY64_API int64_t sub64s(int64_t a, int64_t b, int64_t p);
/* -a mod p: 0 for a = 0, else p - a. */
ZPOLY64_API int64_t neg64s(int64_t a, int64_t p);
/* (a * b) mod p, one 128/64 division; exact for any words whose product's
 * high word is >= p too (reduced first); p = 0 faults like a hardware
 * division by zero. */
ZPOLY64_API int64_t mul64s(int64_t a, int64_t b, int64_t p);
/* (a * b) mod m on unsigned words; exact for any a, b; m = 0 faults. */
ZPOLY64_API UINT64 mulmod64(UINT64 a, UINT64 b, UINT64 m);
/* Inverse of a >= 0 modulo p in [1, p), 0 if none; p = 1 gives 0; p = 0
 * gives 1 for a = 1, else 0.  Extended Euclid with truncating division. */
ZPOLY64_API int64_t modinv64s(int64_t a, int64_t p);
/* a^n mod p for a in [-p, p); n = 0 gives 1, n = 1 gives a (+p if a < 0)
 * unreduced, n < 0 gives 1. */
ZPOLY64_API int64_t powmod64s(int64_t a, int64_t n, int64_t p);
/* Signed minimum and maximum of two ints. */
ZPOLY64_API int min32s(int a, int b);
ZPOLY64_API int max32s(int a, int b);

/* ---- One-word reciprocal ---------------------------------------------- */

/* Record of modulus d >= 1 (one-word form).  d = 0 runs the zero-divide
 * trap; if the trap returns the record is all zero. */
ZPOLY64_API RECIP recip1(UINT64 d);
/* (a * b) mod d for any a and b < d, with R = recip1(d); no division. */
ZPOLY64_API UINT64 mulrec64(UINT64 a, UINT64 b, RECIP R);
/* a[0] <- floor(A / d), a[1] <- A mod d, for A = (a[0], a[1]) with
 * a[1] < d and R = recip1(d); no division. */
ZPOLY64_API void rec128(UINT128 a, RECIP R);

/* ---- Generator -------------------------------------------------------- */

/* Draw in [0, |n|) from the generator (seed <- seed * mult^2); advances
 * seed.  n = 0 returns the raw 63-bit draw. */
ZPOLY64_API int64_t rand64s(int64_t n);

/* ---- Wide add, subtract, multiply (results mod 2^width) --------------- */

/* r <- r + b mod 2^128; b may be r. */
ZPOLY64_API void add128(UINT128 r, const UINT128 b);
/* r <- r - b mod 2^128; b may be r. */
ZPOLY64_API void sub128(UINT128 r, const UINT128 b);
/* r <- x * y (exact). */
ZPOLY64_API void mul128(UINT128 r, UINT64 x, UINT64 y);
/* r <- r + x * y mod 2^128. */
ZPOLY64_API void fma128(UINT128 r, UINT64 x, UINT64 y);
/* r <- r - x * y mod 2^128. */
ZPOLY64_API void fms128(UINT128 r, UINT64 x, UINT64 y);
/* r <- r + b mod 2^256; b may be r. */
ZPOLY64_API void add256(UINT256 r, const UINT256 b);
/* r <- r - b mod 2^256; b may be r. */
ZPOLY64_API void sub256(UINT256 r, const UINT256 b);
/* r <- a * b (exact); r must not share storage with a or b (a may be b). */
ZPOLY64_API void mul256(UINT256 r, const UINT128 a, const UINT128 b);
/* r <- r + a * b mod 2^256; a, b may lie inside r. */
ZPOLY64_API void fma256(UINT256 r, const UINT128 a, const UINT128 b);
/* r <- r - a * b mod 2^256; a, b may lie inside r. */
ZPOLY64_API void fms256(UINT256 r, const UINT128 a, const UINT128 b);
/* r <- (a1:a0) * (b1:b0) (exact). */
ZPOLY64_API void mul256i(UINT256 r, UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1);

/* ---- Wide division ---------------------------------------------------- */

/* a[0] <- floor(A / d) mod 2^64, a[1] <- A mod d (also when a[1] >= d);
 * d = 0 runs the zero-divide trap (if it returns, a is left unchanged). */
ZPOLY64_API void div128(UINT128 a, UINT64 d);
/* a[0..1] <- floor(A / D), a[2..3] <- A mod D.  D = 0 or a quotient of
 * 2^128 or more runs the trap; if it returns: quotient mod 2^128 with the
 * exact remainder, or 0 and 0 for D = 0. */
ZPOLY64_API void div256(UINT256 a, const UINT128 d);
/* q <- floor(A / D), r <- A mod D for D = (d1:d0); A is not changed; q and r
 * are written only at the end (they may overlap a).  Trap as div256. */
ZPOLY64_API void div256i(const UINT256 a, UINT64 d0, UINT64 d1, UINT128 q,
                         UINT128 r);
/* r <- (a * b) mod m for a * b < m * 2^128 (true when a < m or b < m); r may
 * be any operand.  m = 0 or a larger product runs the trap; if it returns:
 * the exact remainder, or 0 for m = 0. */
ZPOLY64_API void mulmod128(UINT128 r, const UINT128 a, const UINT128 b,
                           const UINT128 m);
/* (a * b) mod m by value, as mulmod128 (trap and fallback included). */
ZPOLY64_API UINT128V mulmod128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1,
                                UINT64 m0, UINT64 m1);

/* ---- Two-word reciprocal ---------------------------------------------- */

/* Record of D = (d[1]:d[0]) with d[1] != 0 (two-word form); d[1] = 0 runs
 * the zero-divide trap and, if it returns, gives the all-zero record. */
ZPOLY64_API RECIP recip2(const UINT128 d);
/* a[0..1] <- floor(A / D), a[2..3] <- A mod D, for (a[3]:a[2]) < D and
 * R = recip2(D); no division. */
ZPOLY64_API void rec256(UINT256 a, RECIP R);
/* r <- (a * b) mod D for a * b < D * 2^128; r may be a or b. */
ZPOLY64_API void mulrec128(UINT128 r, const UINT128 a, const UINT128 b,
                           RECIP R);
/* (a * b) mod D by value, for a * b < D * 2^128. */
ZPOLY64_API UINT128V mulrec128i(UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1,
                                RECIP R);

/* ---- Coefficient arrays ----------------------------------------------- */

/* A[0..n-1] <- value; nothing for n <= 0. */
ZPOLY64_API void vecfill64s(int64_t value, int64_t *A, int n);
/* B[0..dA] <- A[0..dA] ascending; B may be A or start below it. */
ZPOLY64_API void polcopy64s(const int64_t *A, int dA, int64_t *B);
/* Prints "[a0, a1, ...];\n" with %lld. */
ZPOLY64_API void vecprint64s(const int64_t *A, int n);
/* Prints "c*x^k+...+c0;\n", highest power first, zero terms skipped. */
ZPOLY64_API void polprint64s(const int64_t *A, int dA);

/* ---- Evaluation ------------------------------------------------------- */

/* A(x) mod p by Horner, long A in eight interleaved chains over x^8; x >= 0
 * need not be < p. */
ZPOLY64_API int64_t poleval64s(const int64_t *A, int dA, int64_t x, int64_t p);
/* Y[i] <- A(X[i]) mod p for i < n; Y may be X, not A. */
ZPOLY64_API void polmultieval64s(const int64_t *A, int dA, const int64_t *X,
                                 int64_t *Y, int n, int64_t p);
/* polmultieval64s with W of polmultieval64s_itch(dA, n) words, overlapping
 * no other argument; the same Y in quasi-linear time (a product tree and
 * its scaled remainders); Y may be X. */
ZPOLY64_API int64_t polmultieval64s_itch(int dA, int n);
ZPOLY64_API void polmultieval64s_scr(const int64_t *A, int dA, const int64_t *X,
                                     int64_t *Y, int n, int64_t p, int64_t *W);

/* ---- Addition and subtraction ----------------------------------------- */

/* C <- A + B, C has max(dA,dB)+1 words; C may be A and/or B.  Returns the
 * degree, trimmed only when dA = dB. */
ZPOLY64_API int poladd64s(const int64_t *A, const int64_t *B, int64_t *C,
                          int dA, int dB, int64_t p);
/* C <- A - B, as poladd64s. */
ZPOLY64_API int polsub64s(const int64_t *A, const int64_t *B, int64_t *C,
                          int dA, int dB, int64_t p);

/* ---- Multiplication and squaring -------------------------------------- */

/* C <- A * B, C has dA+dB+1 words and may be A and/or B; returns the trimmed
 * degree, -1 (C untouched) if either operand is zero. */
ZPOLY64_API int polmul64s(const int64_t *A, const int64_t *B, int64_t *C,
                          int dA, int dB, int64_t p);
/* B <- A^2, B has 2dA+1 words and may be A; returns the trimmed degree. */
ZPOLY64_API int polsqr64s(const int64_t *A, int64_t *B, int dA, int64_t p);
/* polmul64s with W of polmul64s_itch(dA, dB) words, overlapping no other
 * argument; the same results in quasi-linear time. */
ZPOLY64_API int64_t polmul64s_itch(int dA, int dB);
ZPOLY64_API int polmul64s_scr(const int64_t *A, const int64_t *B, int64_t *C,
                              int dA, int dB, int64_t p, int64_t *W);
/* polsqr64s with W of polsqr64s_itch(dA) words; one forward transform. */
ZPOLY64_API int64_t polsqr64s_itch(int dA);
ZPOLY64_API int polsqr64s_scr(const int64_t *A, int64_t *B, int dA, int64_t p,
                              int64_t *W);

/* ---- Division and monic form ------------------------------------------ */

/* In place: A[0..dB-1] <- A mod B, A[dB..dA] <- A / B.  Returns deg(A mod
 * B), or dA unchanged when dA < dB.  dB < 0 prints "division by zero" and
 * exits with status 1.  A and B must not overlap.  A leading coefficient
 * B[dB] with no inverse (0, or p not prime) gives the quotient 0: A[dB..dA]
 * <- 0 and A[0..dB-1] is left as it was. */
ZPOLY64_API int poldiv64s(int64_t *A, const int64_t *B, int dA, int dB,
                          int64_t p);
/* poldiv64s with W of poldiv64s_itch(dA, dB) words, overlapping no other
 * argument; the same results in quasi-linear time (Newton's inverse). */
ZPOLY64_API int64_t poldiv64s_itch(int dA, int dB);
ZPOLY64_API int poldiv64s_scr(int64_t *A, const int64_t *B, int dA, int dB,
                              int64_t p, int64_t *W);
/* Scales A in place so that A[dA] = 1; nothing for dA < 0 or A[dA] = 1.  A
 * leading coefficient with no inverse (0, or p not prime) scales by 0: A
 * becomes x^dA. */
ZPOLY64_API void monic64s(int64_t *A, int dA, int64_t p);

/* ---- Linear-multiple subtraction -------------------------------------- */

/* A <- A - (q1 x + q0) B in place; A has max(dA, dB+1)+1 words; returns the
 * new degree (top words equal to p count as zero).  dB = -1 returns dA. */
ZPOLY64_API int polsubmul(int64_t *A, const int64_t *B, int64_t q1, int64_t q0,
                          int dA, int dB, int64_t p);
/* As polsubmul with pre-inverted products (R = recip1(p)); prints
 * "polsubmul failure: dAin=%d dAout=%d\n" when the degree stays dA. */
ZPOLY64_API int polsubmulP(int64_t *A, const int64_t *B, int64_t q1, int64_t q0,
                           int dA, int dB, int64_t p, RECIP R);

/* ---- Greatest common divisor ------------------------------------------ */

/* Monic gcd of A and B left in A[0..d], d returned; both arrays destroyed.
 * A zero input prints "division by zero" and exits with status 1.  At most
 * dA + dB + 2 Euclidean steps are made: on broken input (a non-prime p, a
 * zero leading coefficient) the loop stops there as if the remainder were
 * zero, and the current divisor is returned made monic as by monic64s (or,
 * when it is B and of degree above dA, the current dividend, which is A).
 * A linear step whose remainder stays at or above the divisor's degree
 * prints "failure\n" (after polsubmulP's line if it stays at the dividend's).
 */
ZPOLY64_API int polgcd64s(int64_t *A, int64_t *B, int dA, int dB, int64_t p);
/* polgcd64s with W of polgcd64s_itch(dA, dB) words, overlapping no other
 * argument; the same monic gcd in O(M(n) log n) (half-gcd), A and B
 * destroyed alike.  Zero inputs, p < 2 and zero leading coefficients go to
 * polgcd64s (its messages, exit and results), as does a leading coefficient
 * without inverse met on the way (p not prime: the inputs are kept until
 * the end); other broken input gives a defined result, not necessarily
 * polgcd64s's. */
ZPOLY64_API int64_t polgcd64s_itch(int dA, int dB);
ZPOLY64_API int polgcd64s_scr(int64_t *A, int64_t *B, int dA, int dB,
                              int64_t p, int64_t *W);

/* ---- Powers modulo a polynomial --------------------------------------- */

/* C <- A^n mod B, returning deg C; C has max(dB,1) words, W 2dB-1; A is
 * divided by B in place when dA >= dB.  n = 0 gives 1, n < 0 as n = 1.
 * A, B, C, W must not overlap. */
ZPOLY64_API int polpowmod64s(int64_t *A, int64_t n, const int64_t *B, int dA,
                             int dB, int64_t *C, int64_t *W, int64_t p);
/* polpowmod64s with W of polpowmod64s_itch(dA, dB) words, overlapping no
 * other argument; the same degree and C[0 .. deg].  The modulus is prepared
 * once (its inverse and transforms kept in W); a base of degree 1 multiplies
 * in O(dB). */
ZPOLY64_API int64_t polpowmod64s_itch(int dA, int dB);
ZPOLY64_API int polpowmod64s_scr(int64_t *A, int64_t n, const int64_t *B,
                                 int dA, int dB, int64_t *C, int64_t *W,
                                 int64_t p);

/* ---- Roots ------------------------------------------------------------ */

/* Distinct roots of A (degree dA >= 0) into V (dA words), 0 first; W has
 * 3dA-1 words (1 for dA = 0); A is overwritten.  Prints progress lines,
 * resets seed = 1, mult = 6364136223846793003 before splitting.  Not
 * reentrant.  Returns the number of roots. */
ZPOLY64_API int polroots64s(int64_t *A, int dA, int64_t *V, int64_t *W,
                            int64_t p);
/* polroots64s with W of polroots64s_itch(dA) words, overlapping no other
 * argument; the same count and V in the same order (the same reset and
 * draws of the generator), printing nothing but polsplit64s's failure
 * line.  Not reentrant. */
ZPOLY64_API int64_t polroots64s_itch(int dA);
ZPOLY64_API int polroots64s_scr(int64_t *A, int dA, int64_t *V, int64_t *W,
                                int64_t p);
/* Roots of a monic product of dA distinct nonzero linear factors into V;
 * W has 3dA-1 words.  Uses the generator as it stands; if seed or mult is 0
 * when a draw is due, or 256 attempts in a row fail to split (as on a
 * factor with no root), prints the line
 * "polsplit64s: random splitting failed (seed/mult unset?)" once and returns
 * with the unfound roots unwritten.  Not reentrant. */
ZPOLY64_API void polsplit64s(int64_t *A, int dA, int64_t *V, int64_t *W,
                             int64_t p);
/* polsplit64s with W of polsplit64s_itch(dA) words, overlapping no other
 * argument; the same draws of the generator, V in the same order, the same
 * failure line. */
ZPOLY64_API int64_t polsplit64s_itch(int dA);
ZPOLY64_API void polsplit64s_scr(int64_t *A, int dA, int64_t *V, int64_t *W,
                                 int64_t p);

/* ---- Product of linear factors ---------------------------------------- */

/* P[0..n] <- prod (x - V[i]) by a balanced product tree; W has n+2 words.
 * n <= 0 writes the empty product P[0] = 1. */
ZPOLY64_API void polLambda64s(const int64_t *V, int n, int64_t *P, int64_t *W,
                              int64_t p);
/* polLambda64s with W of polLambda64s_itch(n) words, overlapping no other
 * argument; the same P[0..n] in quasi-linear time (the fast products). */
ZPOLY64_API int64_t polLambda64s_itch(int n);
ZPOLY64_API void polLambda64s_scr(const int64_t *V, int n, int64_t *P,
                                  int64_t *W, int64_t p);

/* ---- Berlekamp-Massey -------------------------------------------------- */

/* Shortest recurrence of S[0..n-1] (trailing zeros dropped, t = n/2) as a
 * monic L of degree <= t returned; L has t+1 words, W 6t+3.  -1 when fewer
 * than two terms remain or the terms used are all zero.  At most 2t + 1
 * Euclidean steps are made: on broken input (a non-prime p) the loop stops
 * there, or before a cofactor would pass degree t, and the current cofactor
 * is returned made monic as by monic64s (-1 if it is zero; L is then
 * scratch). */
ZPOLY64_API int BerlekampMassey64s(const int64_t *S, int n, int64_t *L,
                                   int64_t *W, int64_t p);
/* BerlekampMassey64s with W of BerlekampMassey64s_itch(n) words, overlapping
 * no other argument; the same L and degree, by one half-gcd on x^(2t) and
 * the reversed terms.  Broken input (a leading coefficient without inverse)
 * hands the call to BerlekampMassey64s. */
ZPOLY64_API int64_t BerlekampMassey64s_itch(int n);
ZPOLY64_API int BerlekampMassey64s_scr(const int64_t *S, int n, int64_t *L,
                                       int64_t *W, int64_t p);
/* BerlekampMassey64s_scr on a growing sequence: the same L and degree for
 * S[0..n-1], where W (BerlekampMassey64s_more_itch(n) words, overlapping no
 * other argument) may hold the state of a previous call on the same terms
 * S[0..m-1], m <= n (m = 0: none), and then only the new terms are paid for.
 * The state is kept in W's first words: a larger W for a later call must
 * start with the previous W's words (as realloc keeps them). */
ZPOLY64_API int64_t BerlekampMassey64s_more_itch(int n);
ZPOLY64_API int BerlekampMassey64s_more(const int64_t *S, int m, int n,
                                        int64_t *L, int64_t *W, int64_t p);

/* ---- Vandermonde solver ----------------------------------------------- */

/* Solves sum_j X[j] V[j]^(k0+k) = S[k] (k < n) for distinct nodes V; M and Q
 * have n+1 words, M ends as prod (x - V[j]).  X may be V.  Equal nodes print
 * "roots are not distinct" and return with X[j..n-1] unwritten, j the first
 * node with d_j = prod_{i != j} (V[j] - V[i]) = 0 (at a non-prime p zero
 * divisors may also make it 0).  Any k0, also negative (then X[j] is scaled
 * by V[j]^-k0; a zero node gets 0).  At a non-prime p a node whose d_j has no
 * inverse gets 0, as does, for k0 > 0, a node with no inverse. */
ZPOLY64_API void VandermondeSolve64s(const int64_t *V, const int64_t *S, int n,
                                     int64_t *X, int64_t *M, int64_t *Q, int k0,
                                     int64_t p);
/* VandermondeSolve64s with W of VandermondeSolve64s_itch(n) words,
 * overlapping no other argument; the same X, M and Q in quasi-linear time
 * (the transposed solve through a product tree).  Equal nodes, and p not
 * prime where a product has no inverse, hand the call to VandermondeSolve64s,
 * with its message and partial outputs. */
ZPOLY64_API int64_t VandermondeSolve64s_itch(int n);
ZPOLY64_API void VandermondeSolve64s_scr(const int64_t *V, const int64_t *S,
                                         int n, int64_t *X, int64_t *M,
                                         int64_t *Q, int k0, int64_t p,
                                         int64_t *W);
/* Q <- A / (x - a) (Q[dA] keeps A[dA]); returns A(a).  Q may be A. */
ZPOLY64_API int64_t poldiv164s(const int64_t *A, int dA, int64_t a, int64_t *Q,
                               int64_t p, RECIP R);
/* A <- A * (x + a) in place; A has dA+2 words; dA < 0 sets A[0] = 0. */
ZPOLY64_API void polmul164s(int64_t *A, int dA, int64_t a, int64_t p, RECIP R);
/* The solver's own scalar copies, as add64s, sub64s, neg64s, mul64s. */
ZPOLY64_API int64_t VSadd64s(int64_t a, int64_t b, int64_t p);
ZPOLY64_API int64_t VSsub64s(int64_t a, int64_t b, int64_t p);
ZPOLY64_API int64_t VSneg64s(int64_t a, int64_t p);
ZPOLY64_API int64_t VSmul64s(int64_t a, int64_t b, int64_t p);

#ifdef __cplusplus
}
#endif

#endif /* ZPOLY64_H */
