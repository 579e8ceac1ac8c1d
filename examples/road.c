/* The road of one typical request, end to end: tau hidden nodes v_j and
 * weights w_j modulo a prime p are recovered from the 2 tau power sums
 * S[k] = sum_j w_j v_j^k alone.
 *
 *   Berlekamp-Massey   S           -> L = prod (x - v_j)
 *   root finding       L           -> the nodes v_j
 *   Vandermonde solver nodes, S    -> the weights w_j
 *   linear factors     nodes       -> L again, as a check
 *
 * Usage: road [tau] [p]   (defaults: tau = 200, p = 2^63 - 25, a prime)
 * Exits with status 0 when every node and weight is recovered, 1 otherwise. */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "zpoly64.h"

typedef struct {
  int64_t node, weight;
} pair;

/* splitmix64: the example's own randomness, independent of the library's
 * generator (which the root finder resets). */
static uint64_t rng_state = 20261220;
static uint64_t next_word(void) {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
static int64_t nonzero_residue(int64_t p) {
  return 1 + (int64_t)(next_word() % (uint64_t)(p - 1));
}

static int by_node(const void *a, const void *b) {
  const pair *x = a, *y = b;
  return (x->node > y->node) - (x->node < y->node);
}

static double ms_since(clock_t t0) {
  return 1000.0 * (double)(clock() - t0) / CLOCKS_PER_SEC;
}

static void step_line(const char *step, const char *what, int n, clock_t t0) {
  char text[64];
  snprintf(text, sizeof text, what, n);
  printf("%-20s %-30s %10.1f ms\n", step, text, ms_since(t0));
}

/* Strong probable-prime test to the first twelve prime bases, which is exact
 * for every p < 2^64. */
static int is_prime(int64_t p) {
  static const int64_t bases[12] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  int64_t d = p - 1;
  int s = 0, i, r;
  if (p < 2) return 0;
  for (i = 0; i < 12; i++)
    if (p % bases[i] == 0) return p == bases[i];
  while ((d & 1) == 0) {
    d >>= 1;
    s++;
  }
  for (i = 0; i < 12; i++) {
    int64_t x = powmod64s(bases[i], d, p);
    if (x == 1 || x == p - 1) continue;
    for (r = 1; r < s && x != p - 1; r++) x = mul64s(x, x, p);
    if (x != p - 1) return 0;
  }
  return 1;
}

int main(int argc, char **argv) {
  int tau = argc > 1 ? atoi(argv[1]) : 200;
  int64_t p = argc > 2 ? (int64_t)strtoll(argv[2], NULL, 0)
                       : INT64_C(9223372036854775783); /* 2^63 - 25 */
  int i, j, k, n, e, count, bad = 0;
  const int extra = 64; /* terms allowed beyond 2 tau, see below */
  pair *hidden, *found;
  int64_t *S, *L, *W, *A, *roots, *X, *M, *Q, *P, *pw;
  clock_t t0;

  if (tau < 1 || p < 3 || !is_prime(p) || (int64_t)tau > p - 1) {
    fprintf(stderr, "usage: road [tau >= 1] [odd prime p < 2^63, p > tau]\n");
    return 2;
  }
  printf("road: tau = %d hidden nodes and weights modulo p = %" PRId64 "\n",
         tau, p);

  hidden = malloc((size_t)tau * sizeof *hidden);
  found = malloc((size_t)tau * sizeof *found);
  S = malloc((size_t)(2 * tau + extra) * sizeof *S);
  L = malloc((size_t)(tau + extra / 2 + 1) * sizeof *L);
  /* The largest scratch: Berlekamp-Massey's 6t + 3 words for t = n / 2. */
  W = malloc((size_t)(6 * (tau + extra / 2) + 3) * sizeof *W);
  A = malloc((size_t)(tau + 1) * sizeof *A);
  roots = malloc((size_t)tau * sizeof *roots);
  X = malloc((size_t)tau * sizeof *X);
  M = malloc((size_t)(tau + 1) * sizeof *M);
  Q = malloc((size_t)(tau + 1) * sizeof *Q);
  P = malloc((size_t)(tau + 1) * sizeof *P);
  pw = malloc((size_t)tau * sizeof *pw);
  if (!hidden || !found || !S || !L || !W || !A || !roots || !X || !M || !Q ||
      !P || !pw) {
    fprintf(stderr, "road: out of memory\n");
    return 2;
  }

  /* Distinct nonzero nodes (drawn again on a collision) and nonzero weights. */
  for (i = 0; i < tau; i++) {
    int fresh;
    do {
      hidden[i].node = nonzero_residue(p);
      fresh = 1;
      for (j = 0; j < i; j++)
        if (hidden[j].node == hidden[i].node) fresh = 0;
    } while (!fresh);
    hidden[i].weight = nonzero_residue(p);
  }

  /* S[k] = sum_j w_j v_j^k for k < 2 tau, keeping w_j v_j^k per node.
   * Berlekamp-Massey drops trailing zero terms before it takes t = n / 2,
   * so when the last sum is 0 (probability 1/p) more terms are formed, up to
   * the next nonzero one. */
  t0 = clock();
  for (j = 0; j < tau; j++) pw[j] = hidden[j].weight;
  for (k = 0, n = 2 * tau; k < n; k++) {
    int64_t s = 0;
    for (j = 0; j < tau; j++) {
      s = add64s(s, pw[j], p);
      pw[j] = mul64s(pw[j], hidden[j].node, p);
    }
    S[k] = s;
    if (k == n - 1 && s == 0 && n < 2 * tau + extra) n++;
  }
  step_line("power sums:", "%d terms", n, t0);

  t0 = clock();
  e = BerlekampMassey64s(S, n, L, W, p);
  step_line("Berlekamp-Massey:", "recurrence of degree %d", e, t0);
  if (e != tau) {
    printf("FAIL: expected a recurrence of degree %d\n", tau);
    return 1;
  }

  /* The root finder overwrites its input and prints its own progress. */
  for (i = 0; i <= tau; i++) A[i] = L[i];
  t0 = clock();
  count = polroots64s(A, tau, roots, W, p);
  step_line("root finding:", "%d roots", count, t0);
  if (count != tau) {
    printf("FAIL: expected %d roots\n", tau);
    return 1;
  }

  t0 = clock();
  VandermondeSolve64s(roots, S, tau, X, M, Q, 0, p);
  step_line("Vandermonde solver:", "%d weights", tau, t0);

  t0 = clock();
  polLambda64s(roots, tau, P, W, p);
  step_line("linear factors:", "product of degree %d", tau, t0);

  /* Compare as sets of (node, weight) pairs. */
  for (i = 0; i < tau; i++) {
    found[i].node = roots[i];
    found[i].weight = X[i];
  }
  qsort(hidden, (size_t)tau, sizeof *hidden, by_node);
  qsort(found, (size_t)tau, sizeof *found, by_node);
  for (i = 0; i < tau; i++) {
    if (found[i].node != hidden[i].node ||
        found[i].weight != hidden[i].weight) {
      if (bad++ < 5)
        printf("FAIL: node %" PRId64 " weight %" PRId64
               ", recovered node %" PRId64 " weight %" PRId64 "\n",
               hidden[i].node, hidden[i].weight, found[i].node,
               found[i].weight);
    }
  }
  for (i = 0; i <= tau; i++) {
    if (P[i] != L[i] || M[i] != L[i]) {
      if (bad++ < 5)
        printf("FAIL: coefficient %d of the rebuilt recurrence differs\n", i);
    }
  }
  if (bad) {
    printf("road: %d mismatches\n", bad);
    return 1;
  }
  printf(
      "road: all %d nodes and weights recovered; the rebuilt recurrence "
      "equals the Berlekamp-Massey output\n",
      tau);
  free(hidden);
  free(found);
  free(S);
  free(L);
  free(W);
  free(A);
  free(roots);
  free(X);
  free(M);
  free(Q);
  free(P);
  free(pw);
  return 0;
}
