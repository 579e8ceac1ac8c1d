"""Values at one point and at arrays of points, against Horner in Python,
across the multipoint evaluation's crossover (512 points)."""

import random

import numpy as np
import pytest

zpoly64 = pytest.importorskip("zpoly64")
import reference as ref  # noqa: E402
from moduli import BIG_PRIME, COMPOSITES, PRIMES  # noqa: E402

Poly = zpoly64.Poly


@pytest.mark.parametrize("p", PRIMES + COMPOSITES)
def test_scalar_points(p):
    rng = random.Random(p % 1000)
    for la in (0, 1, 2, 13, 14, 300):
        a = ref.random_poly(rng, la, p)
        f = Poly(a, p)
        for x in (0, 1, p - 1, rng.randrange(p), -5, 3 * p + 2, 2**100 + 7):
            v = f.evaluate(x)
            assert isinstance(v, int)
            assert v == f(x) == ref.evaluate(a, x % p, p)


@pytest.mark.parametrize("p", [2, 65537, BIG_PRIME, 15, 2**63 - 1])
@pytest.mark.parametrize("la,n", [(0, 40), (1, 600), (30, 10), (700, 600),
                                  (300, 1100), (1100, 513)])
def test_arrays_of_points(p, la, n):
    rng = random.Random(la + n)
    a = ref.random_poly(rng, la, p)
    x = [rng.randrange(p) for _ in range(n)]
    values = Poly(a, p).evaluate(np.array(x, dtype=np.int64))
    assert values.dtype == np.int64 and values.shape == (n,)
    assert values.tolist() == [ref.evaluate(a, t, p) for t in x]


def test_points_keep_their_shape_and_are_reduced():
    p = 101
    f = Poly([1, 2, 3], p)
    x = np.arange(-12, 12).reshape(2, 3, 4)
    values = f(x)
    assert values.shape == (2, 3, 4) and values.dtype == np.int64
    assert values.ravel().tolist() == [
        ref.evaluate([1, 2, 3], t % p, p) for t in x.ravel().tolist()]
    assert f([0, 1, 2**80]).tolist() == [1, 6, ref.evaluate([1, 2, 3],
                                                            2**80 % p, p)]
    assert f(np.array([], dtype=np.int64)).shape == (0,)
    assert f(np.array([2**64 - 1], dtype=np.uint64)).tolist() == [
        ref.evaluate([1, 2, 3], (2**64 - 1) % p, p)]
