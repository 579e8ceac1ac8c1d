#!/usr/bin/env python3
"""A black box for `sparseinterp cmd:`: the determinant of the symmetric
N x N Toeplitz matrix a_ij = x_|i-j| (variables x0 .. x(N-1)) modulo p, by
Gaussian elimination; the same polynomial as the built-in det:toeplitz:N.

    sparseinterp --vars x0,x1,x2,x3 --degree 4 cmd:python3 toeplitz_box.py 4

Protocol (apps/sparseinterp/README.md): a header line "p n count", then
count lines of n residues; the answer is count lines of one residue each.
Standard library only."""
import sys


def det_mod(a, p):
    """Determinant of the square matrix a (rows of residues) modulo p."""
    n = len(a)
    det = 1
    for c in range(n):
        pivot = next((r for r in range(c, n) if a[r][c]), None)
        if pivot is None:
            return 0
        if pivot != c:
            a[c], a[pivot] = a[pivot], a[c]
            det = -det
        inv = pow(a[c][c], p - 2, p)
        det = det * a[c][c] % p
        row = a[c]
        for r in range(c + 1, n):
            f = a[r][c] * inv % p
            if f:
                a[r] = [(x - f * y) % p for x, y in zip(a[r], row)]
    return det % p


def main():
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.stderr.write("usage: toeplitz_box.py N\n")
        return 2
    n = int(sys.argv[1])
    inp, out = sys.stdin.buffer, sys.stdout.buffer
    while True:
        header = inp.readline()
        if not header:
            return 0  # end of input: done
        p, nvars, count = map(int, header.split())
        if nvars != n:
            sys.stderr.write("toeplitz_box.py: %d variables expected, not %d\n"
                             % (n, nvars))
            return 1
        answers = []
        for _ in range(count):
            x = [int(v) for v in inp.readline().split()]
            a = [[x[abs(i - j)] for j in range(n)] for i in range(n)]
            answers.append(b"%d\n" % det_mod(a, p))
        out.write(b"".join(answers))
        out.flush()


if __name__ == "__main__":
    sys.exit(main())
