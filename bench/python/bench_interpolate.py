#!/usr/bin/env python3
"""zpoly64.interpolate on the det:toeplitz:N box written as a numpy
function, against running `sparseinterp det:toeplitz:N` end to end.

  PYTHONPATH=build/release/python taskset -c 0-5 /usr/bin/python3 \\
      bench/python/bench_interpolate.py --sparseinterp \\
      build/release/apps/sparseinterp/sparseinterp

The numpy box does Gaussian elimination modulo p over the whole batch of
points and the whole trailing block of a step at once (its upper triangle:
the matrix is symmetric), in Montgomery form on uint64 arrays
(p reaches 2^63: products need 128 bits, built from 32-bit halves).  Rows
are scaled instead of divided, so a single inverse per point is left, made
by Python's pow.  Both sides are timed in wall time, best of --rounds, with
the degree bounds of the result; the program's time includes its start.  The
target is interpolate within 1.5x of the program.  The two results are
compared term for term.  The program runs on one thread and on as many as
the affinity mask allows (its default --jobs), interpolate on one with
min_batch --min-batch: by default 0, the batches sized from the timed calls
(a call costs about a millisecond, a point some microseconds, and the first
requests of a run are a few dozen probes).
"""

import argparse
import os
import subprocess
import time

import numpy as np

import zpoly64

M32 = np.uint64(0xFFFFFFFF)
S32 = np.uint64(32)


class Montgomery:
    """Products a b / 2^64 mod p of residues in [0, p), p odd below 2^63,
    for uint64 arrays: the 128-bit product from 32-bit halves, most steps
    in place to spare numpy its temporaries."""

    def __init__(self, p):
        self.p = np.uint64(p)
        self.p0, self.p1 = np.uint64(p & 0xFFFFFFFF), np.uint64(p >> 32)
        self.neg_inv = np.uint64((-pow(p, -1, 1 << 64)) % (1 << 64))

    def mul(self, a, b):
        a0, a1 = a & M32, a >> S32
        b0, b1 = b & M32, b >> S32
        t = a0 * b0
        u = a1 * b0
        u += t >> S32
        v = a0 * b1
        v += u & M32
        hi = a1 * b1
        hi += u >> S32
        hi += v >> S32
        # m = -(ab) / p mod 2^64; then (ab + m p) / 2^64, whose low word
        # vanishes with a carry exactly when that of ab is not zero.
        lo = np.multiply(a, b)
        m = lo * self.neg_inv
        hi += lo != 0
        m0, m1 = m & M32, m >> S32
        t = m0 * self.p0
        u = m1 * self.p0
        u += t >> S32
        v = m0 * self.p1
        v += u & M32
        hi += m1 * self.p1
        hi += u >> S32
        hi += v >> S32
        # hi < 2p: t - p wraps past hi exactly when hi < p.
        return np.minimum(hi, hi - self.p, out=hi)

    def sub(self, a, b):
        d = a - b
        return np.minimum(d, d + self.p, out=d)


def toeplitz_det(points, p):
    """det [x_|i-j|] mod p for each row of points."""
    count, N = points.shape
    mont = Montgomery(p)
    i, j = np.indices((N, N))
    # Entries read as Montgomery forms: the matrix is A / 2^64, and the
    # powers of 2^64 are put back at the end.
    A = points.astype(np.uint64)[:, np.abs(i - j)]
    # det runs through the pivots' prefix products P_k; the scale of the
    # rows, prod_k pivot_k^(N - 1 - k), is the product of P_0 .. P_(N-2).
    det = scale = None
    for k in range(N):
        pivot = A[:, k, k].copy()
        det = pivot if det is None else mont.mul(det, pivot)
        if k + 1 == N:
            break
        scale = det if scale is None else mont.mul(scale, det)
        # The trailing block only (column k becomes zero and is not read
        # again), and of it the upper triangle: the matrix is symmetric, and
        # pivot a_rc - a_rk a_kc keeps it so.
        R, C = np.triu_indices(N - k - 1)
        R, C = R + k + 1, C + k + 1
        new = mont.sub(mont.mul(A[:, R, C], pivot[:, None]),
                       mont.mul(A[:, k, R], A[:, k, C]))
        A[:, R, C] = new
        A[:, C, R] = new
    if scale is None:  # N = 1: the empty product, 1, as a form
        scale = np.full(count, (1 << 64) % p, np.uint64)
    # Read as forms, the entries are A / 2^64, whose determinant is
    # det(A) / 2^(64 N) = (det / 2^64) / (scale / 2^64) in values, so that
    # det(A) = 2^(64 N) det / scale mod p.
    fix = pow(1 << 64, N, p)
    out = [d * pow(s, -1, p) % p * fix % p
           for d, s in zip(det.tolist(), scale.tolist())]
    return np.array(out, dtype=np.int64)


def best_wall(call, rounds):
    best, result = None, None
    for _ in range(rounds):
        start = time.perf_counter()
        result = call()
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best, result


def parse_terms(text):
    terms = []
    for line in text.splitlines():
        if line.strip():
            words = line.split()
            terms.append((int(words[0]), tuple(int(w) for w in words[1:])))
    return sorted(terms, key=lambda t: t[1], reverse=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sparseinterp", required=True,
                    help="the sparseinterp program")
    ap.add_argument("--sizes", default="6,7,8",
                    help="the N of det:toeplitz:N (default 6,7,8)")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--min-batch", type=int, default=0,
                    help="interpolate's min_batch (default 0: sized by the "
                         "library; 1: exactly the probes requested)")
    args = ap.parse_args()
    # The program on one thread and on its default, as many as the affinity
    # mask allows; interpolate on one (its default: a Python box holds the
    # GIL between numpy's operations, so more threads mostly wait for it).
    cores = len(os.sched_getaffinity(0))
    print(f"{'box':<16}{'terms':>6}{'sparseinterp':>14}{f'--jobs {cores}':>11}"
          f"{'interpolate':>13}{'ratio':>7}{'ratio':>7}")
    print(f"{'':<16}{'':>6}{'--jobs 1':>14}{'':>11}{'jobs=1':>13}"
          f"{'to 1':>7}{f'to {cores}':>7}")
    for N in [int(s) for s in args.sizes.split(",")]:
        box = f"det:toeplitz:{N}"
        # Bounds from the box's result: its largest exponents (the probes
        # and their count do not depend on them, only the logarithms'
        # range does).
        known = zpoly64.interpolate_box(box)
        own = [max(e[j] for _, e in known) for j in range(N)]
        prog = {}
        for jobs in (1, cores):
            prog[jobs], out = best_wall(lambda: subprocess.run(
                [args.sparseinterp, "--quiet", "--jobs", str(jobs),
                 "--format", "terms", box],
                check=True, capture_output=True, text=True).stdout,
                args.rounds)
        lib, f = best_wall(lambda: zpoly64.interpolate(
            toeplitz_det, N, own, min_batch=args.min_batch), args.rounds)
        assert list(f) == parse_terms(out), f"{box}: the results differ"
        print(f"{box:<16}{len(f):>6}{prog[1] * 1e3:>11.1f} ms"
              f"{prog[cores] * 1e3:>8.1f} ms{lib * 1e3:>10.1f} ms"
              f"{lib / prog[1]:>6.2f}x{lib / prog[cores]:>6.2f}x")


if __name__ == "__main__":
    main()
