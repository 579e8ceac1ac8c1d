"""Pure-Python references for the Poly tests: coefficient lists lowest
degree first, trimmed, residues in [0, p).  Products go through Python's
own big integers (Kronecker substitution), so large cases stay quick and
share nothing with the library's kernels."""

from __future__ import annotations

import random


def trim(a: list[int]) -> list[int]:
    a = list(a)
    while a and a[-1] == 0:
        a.pop()
    return a


def random_poly(rng: random.Random, n: int, p: int) -> list[int]:
    """n coefficients, the leading one nonzero (the zero list for n = 0)."""
    if n == 0:
        return []
    return [rng.randrange(p) for _ in range(n - 1)] + [rng.randrange(1, p)]


def add(a: list[int], b: list[int], p: int) -> list[int]:
    n = max(len(a), len(b))
    a = a + [0] * (n - len(a))
    b = b + [0] * (n - len(b))
    return trim([(x + y) % p for x, y in zip(a, b)])


def neg(a: list[int], p: int) -> list[int]:
    return [(-x) % p for x in a]


def sub(a: list[int], b: list[int], p: int) -> list[int]:
    return add(a, neg(b, p), p)


def mul(a: list[int], b: list[int], p: int) -> list[int]:
    if not a or not b:
        return []
    # Each slot holds a sum of min(len) products below p^2, with room.
    bits = 2 * (p - 1).bit_length() + min(len(a), len(b)).bit_length() + 1
    width = (bits + 7) // 8

    def pack(c: list[int]) -> int:
        return int.from_bytes(b"".join(x.to_bytes(width, "little") for x in c),
                              "little")

    n = len(a) + len(b) - 1
    words = (pack(a) * pack(b)).to_bytes(n * width, "little")
    return trim([int.from_bytes(words[i * width:(i + 1) * width], "little") % p
                 for i in range(n)])


def divmod_(a: list[int], b: list[int], p: int) -> tuple[list[int], list[int]]:
    """Schoolbook division, b nonzero, p prime."""
    r = list(a)
    db = len(b) - 1
    inv = pow(b[-1], -1, p)
    q = [0] * max(len(a) - db, 0)
    for k in range(len(a) - 1 - db, -1, -1):
        c = r[k + db] * inv % p
        q[k] = c
        if c:
            for j in range(db + 1):
                r[k + j] = (r[k + j] - c * b[j]) % p
    return trim(q), trim(r[:db])


def monic(a: list[int], p: int) -> list[int]:
    if not a:
        return []
    inv = pow(a[-1], -1, p)
    return [x * inv % p for x in a]


def gcd(a: list[int], b: list[int], p: int) -> list[int]:
    """Monic gcd by Euclid's algorithm, p prime."""
    a, b = trim(a), trim(b)
    while b:
        a, b = b, divmod_(a, b, p)[1]
    return monic(a, p)


def evaluate(a: list[int], x: int, p: int) -> int:
    v = 0
    for c in reversed(a):
        v = (v * x + c) % p
    return v


def from_roots(roots: list[int], p: int) -> list[int]:
    """prod (x - r), halves multiplied by mul."""
    if len(roots) <= 1:
        return [(-roots[0]) % p, 1] if roots else [1]
    h = len(roots) // 2
    return mul(from_roots(roots[:h], p), from_roots(roots[h:], p), p)


def roots_by_search(a: list[int], p: int) -> list[int]:
    """Distinct roots by trying every residue (small p only)."""
    return [x for x in range(p) if evaluate(a, x, p) == 0]
