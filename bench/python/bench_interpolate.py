#!/usr/bin/env python3
"""zpoly64.interpolate on the det:toeplitz:N box written as a numpy
function, against running `sparseinterp det:toeplitz:N` end to end.

  PYTHONPATH=build/release/python taskset -c 0-5 /usr/bin/python3 \\
      bench/python/bench_interpolate.py --sparseinterp \\
      build/release/apps/sparseinterp/sparseinterp

The numpy box runs the fraction-free Levinson recursion (O(N^2) products a
point) over the whole batch of points at once, in Montgomery form on uint64
arrays (p reaches 2^63: products need 128 bits, built from 32-bit halves),
with a single inverse per point, made by Python's pow.  Both sides are timed in wall time, best of --rounds, with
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
    """det [x_|i-j|] mod p for each row of points.

    The fraction-free Levinson recursion for a symmetric Toeplitz matrix,
    O(N^2) products a point instead of elimination's O(N^3): with B_m =
    c_m a_m (a_m the order-m predictor, a_0 = 1) and F_m = c_m E_m (E_m its
    error, E_0 = x_0),
        lam = sum_i B_i x_(m+1-i),   B_(m+1) = F_m [B, 0] - lam [0, rev B],
        F_(m+1) = F_m^2 - lam^2,     c_(m+1) = F_m c_m,
    and det = E_0 ... E_(N-1) = (F_0 ... F_(N-1)) / (c_0 ... c_(N-1)): one
    inverse per point, made by Python's pow.  Every other product of a step
    goes into one Montgomery call on a stacked array, so that a small batch
    pays for few numpy calls.  (A zero leading minor would need pivoting;
    at random points modulo p it has probability about N / p.)"""
    count, N = points.shape
    mont = Montgomery(p)
    P = mont.p
    X = points.astype(np.uint64)
    # Entries read as Montgomery forms: the matrix is X / 2^64, and the
    # powers of 2^64 are put back at the end.
    one = np.uint64((1 << 64) % p)

    def sum_columns(T):  # modulo p, pairwise
        while T.shape[1] > 1:
            h = T.shape[1] // 2
            s = T[:, :h] + T[:, h:2 * h]
            s = np.minimum(s, s - P, out=s)
            T = np.concatenate([s, T[:, 2 * h:]], axis=1) if T.shape[1] % 2 else s
        return T[:, 0]

    F = X[:, 0].copy()
    c, num, cprod = (np.full(count, one) for _ in range(3))
    B = np.full((count, 1), one)
    for m in range(N - 1):
        lam = sum_columns(mont.mul(B, X[:, m + 1:0:-1]))
        w = m + 1
        grow = w < N - 1  # B is needed again
        # c F, num F, F F, lam lam, cprod c, and B F, rev(B) lam.
        left = np.empty((count, 5 + (2 * w if grow else 0)), np.uint64)
        right = np.empty_like(left)
        left[:, :5] = np.stack([c, num, F, lam, cprod], axis=1)
        right[:, :5] = np.stack([F, F, F, lam, c], axis=1)
        if grow:
            left[:, 5:5 + w], left[:, 5 + w:] = B, B[:, ::-1]
            right[:, 5:5 + w], right[:, 5 + w:] = F[:, None], lam[:, None]
        r = mont.mul(left, right)
        c, num, cprod = r[:, 0], r[:, 1], r[:, 4]
        if grow:
            B = np.zeros((count, w + 1), np.uint64)
            B[:, :w] = r[:, 5:5 + w]
            B[:, 1:] = mont.sub(B[:, 1:], r[:, 5 + w:])
        F = mont.sub(r[:, 2], r[:, 3])
    # The last F and c into the products.
    fin = mont.mul(np.stack([num, cprod]), np.stack([F, c]))
    # Read as forms, the values are X / 2^64: det(X / 2^64) = det / cprod
    # in values, so that det(X) = 2^(64 N) det / cprod mod p.
    fix = pow(1 << 64, N, p)
    out = [d * pow(s, -1, p) % p * fix % p
           for d, s in zip(fin[0].tolist(), fin[1].tolist())]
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
