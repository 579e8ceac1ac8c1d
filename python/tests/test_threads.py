"""Poly from several threads at once: the long routines run without the
GIL on per-thread scratch, roots() under its lock, and every thread must
get the results a lone caller gets."""

import random
import threading

import numpy as np
import pytest

zpoly64 = pytest.importorskip("zpoly64")
import reference as ref  # noqa: E402
from moduli import BIG_PRIME  # noqa: E402

Poly = zpoly64.Poly
THREADS = 4


def workload(seed):
    """A fixed mix of the operations that release the GIL, and roots."""
    p = BIG_PRIME
    rng = random.Random(seed)
    a = Poly(ref.random_poly(rng, 3000 + seed, p), p)
    b = Poly(ref.random_poly(rng, 1500 + seed, p), p)
    r = [rng.randrange(p) for _ in range(300)]
    x = np.array([rng.randrange(p) for _ in range(1000)], dtype=np.int64)

    def run():
        f = Poly.from_roots(r, p)
        return [a * b, divmod(a, b), a.gcd(b * f), (a * f).roots().tolist(),
                a(x).tolist(), Poly([0, 1], p).powmod(p + seed, f)]
    return run


def test_threads_get_the_serial_results():
    runs = [workload(seed) for seed in range(THREADS)]
    expected = [run() for run in runs]
    results = [None] * THREADS
    errors = []

    def work(i):
        try:
            for _ in range(3):
                results[i] = runs[i]()
                assert results[i] == expected[i]
        except BaseException as e:  # reported by the main thread
            errors.append(e)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors, errors
    assert results == expected
