# The determinant families of sparseinterp's det: box written as numpy
# functions of a batch of points: Gaussian elimination modulo p over the
# whole batch at once, on object arrays of Python ints (p reaches 2^63, so
# products do not fit int64).  Rows are scaled instead of divided, so one
# inverse per point is left for the end.
import numpy as np


def toeplitz(points, N):
    """a_ij = x_|i-j|, one (N, N) matrix per row of points."""
    i, j = np.indices((N, N))
    return points[:, np.abs(i - j)]


def circulant(points, N):
    """a_ij = x_((j - i) mod N)."""
    i, j = np.indices((N, N))
    return points[:, (j - i) % N]


def det_mod(M, p):
    """det of each matrix of the (count, N, N) batch M modulo p."""
    A = np.array(M, dtype=object) % p
    count, N, _ = A.shape
    scale = np.ones(count, dtype=object)  # det(A) * scale = det(original)
    det = np.ones(count, dtype=object)
    for k in range(N):
        pivot = A[:, k, k].copy()
        det = det * pivot % p
        for r in range(k + 1, N):
            factor = A[:, r, k].copy()
            A[:, r, k:] = (A[:, r, k:] * pivot[:, None] -
                           A[:, k, k:] * factor[:, None]) % p
            scale = scale * pivot % p
    inv = np.array([pow(int(s), p - 2, p) for s in scale], dtype=object)
    return (det * inv % p).astype(np.int64)


def det_box(family, N):
    """f(points, p) for zpoly64.interpolate: the family's determinant."""
    make = {"toeplitz": toeplitz, "circulant": circulant}[family]

    def f(points, p):
        return det_mod(make(np.asarray(points, dtype=object), N), p)

    return f
