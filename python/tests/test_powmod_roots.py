"""Powers modulo a polynomial, roots and products of linear factors.

A power h = a^e mod f, for f with distinct roots r_i, is fixed by
h(r_i) = a(r_i)^e (and deg h < deg f), which Python's pow checks for any
size of f; roots are checked by search at the small primes and on
constructed polynomials (known roots times a factor without any)."""

import random

import pytest

zpoly64 = pytest.importorskip("zpoly64")
import reference as ref  # noqa: E402
from moduli import BIG_PRIME, COMPOSITES, PRIMES  # noqa: E402

Poly = zpoly64.Poly


def as_list(f):
    return [int(c) for c in f.coeffs]


def distinct_residues(rng, n, p):
    return rng.sample(range(p), n) if p < 10**6 else list(
        {rng.randrange(p) for _ in range(n)})


EXPONENTS = [0, 1, 2, 3, 1000, 2**62 + 12345, 2**63 - 1, 2**63, 3**90]


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("n", [1, 2, 5, 95, 97, 200, 600])
def test_powmod_at_the_roots_of_the_modulus(p, n):
    if n > p:
        pytest.skip("fewer residues than roots")
    rng = random.Random(n)
    r = distinct_residues(rng, n, p)
    f = Poly.from_roots(r, p)
    for la in (n // 2 + 1, 2 * n + 3):
        a = ref.random_poly(rng, la, p)
        at_roots = [ref.evaluate(a, x, p) for x in r]
        for e in EXPONENTS:
            h = Poly(a, p).powmod(e, f)
            assert h.degree < n
            values = h.evaluate(r) if n > 1 else [h.evaluate(r[0])]
            expected = [pow(v, e, p) for v in at_roots]
            if e == 0:
                expected = [1] * n
            assert [int(v) for v in values] == expected, e
            assert pow(Poly(a, p), e, f) == h


@pytest.mark.parametrize("p", [7, BIG_PRIME])
def test_powmod_edge_moduli(p):
    x = Poly([0, 1], p)
    assert x.powmod(5, Poly([3], p)) == Poly([], p)  # a unit modulus
    assert x.powmod(0, Poly([3], p)) == Poly([], p)
    assert Poly([], p).powmod(3, x + 1) == Poly([], p)
    assert Poly([], p).powmod(0, x + 1) == Poly([1], p)
    # x^p = x modulo any product of distinct linear factors (Fermat).
    f = Poly.from_roots(range(1, 6), p)
    assert x.powmod(p, f) == x


@pytest.mark.parametrize("p", [2, 3, 7])
def test_roots_by_search(p):
    rng = random.Random(p)
    for trial in range(60):
        a = ref.random_poly(rng, 1 + trial % 13, p)
        assert [int(v) for v in Poly(a, p).roots()] == ref.roots_by_search(
            a, p)


def rootless_quadratic(p):
    """x^2 - c for a non-residue c (x^2 + x + 1 for p = 2)."""
    if p == 2:
        return [1, 1, 1]
    c = next(c for c in range(2, p) if pow(c, (p - 1) // 2, p) == p - 1)
    return [p - c, 0, 1]


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("n", [1, 10, 200, 1000, 2000])
def test_roots_of_constructed_polynomials(p, n):
    rng = random.Random(n + 1)
    r = [rng.randrange(p) for _ in range(n)]
    r += r[: n // 4]  # repeated roots are listed once
    if p > 3:
        r.append(0)
    f = ref.mul(ref.from_roots(r, p), rootless_quadratic(p), p)
    f = ref.mul(f, [rng.randrange(1, p)], p)  # not monic
    assert [int(v) for v in Poly(f, p).roots()] == sorted(set(r))


@pytest.mark.parametrize("p", PRIMES)
def test_roots_of_constants(p):
    assert Poly([5 % p or 1], p).roots().size == 0
    assert list(Poly([0, 1], p).roots()) == [0]


@pytest.mark.parametrize("p", PRIMES + COMPOSITES)
@pytest.mark.parametrize("n", [0, 1, 7, 300, 1500])
def test_from_roots(p, n):
    rng = random.Random(n)
    r = [rng.randrange(p) for _ in range(n)] + [0] * (n // 10)
    f = Poly.from_roots(r, p)
    assert as_list(f) == ref.from_roots(r, p)
    # Roots given as ints of any size and sign are reduced first.
    shifted = [x - 3 * p for x in r[:20]] + [x + p * 2**70 for x in r[20:]]
    assert Poly.from_roots(shifted, p) == f
