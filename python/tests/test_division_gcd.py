"""Division with remainder, monic form and gcd against the references at
the primes of moduli.py, sizes across the Newton division and half-gcd
crossovers."""

import random

import pytest

zpoly64 = pytest.importorskip("zpoly64")
import reference as ref  # noqa: E402
from moduli import BIG_PRIME, PRIMES  # noqa: E402

Poly = zpoly64.Poly

# (len(a), len(b)), b nonzero; up to 800 the schoolbook quotient is
# compared word for word, above it q * b + r = a with deg r < deg b (which
# determines q and r).
DIV_SIZES = [(1, 1), (10, 1), (3, 5), (5, 5), (50, 20), (300, 64),
             (700, 300), (3000, 1500), (4200, 2100), (6000, 300)]
SCHOOLBOOK_UPTO = 800


def as_list(f):
    return [int(c) for c in f.coeffs]


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("la,lb", DIV_SIZES)
def test_divmod(p, la, lb):
    rng = random.Random(la * 7919 + lb)
    a, b = ref.random_poly(rng, la, p), ref.random_poly(rng, lb, p)
    f, g = Poly(a, p), Poly(b, p)
    q, r = divmod(f, g)
    assert f // g == q and f % g == r
    assert r.degree < g.degree
    assert ref.add(ref.mul(as_list(q), b, p), as_list(r), p) == a
    if la <= SCHOOLBOOK_UPTO:
        assert (as_list(q), as_list(r)) == ref.divmod_(a, b, p)


@pytest.mark.parametrize("p", PRIMES)
def test_division_by_constants_and_integers(p):
    rng = random.Random(p & 0xFFFF)
    a = ref.random_poly(rng, 30, p)
    c = rng.randrange(1, p)
    q, r = divmod(Poly(a, p), c)
    assert r.degree == -1
    assert as_list(q) == ref.mul(a, [pow(c, -1, p)], p)
    assert divmod(5, Poly([1, 1], p)) == (Poly([], p), Poly([5], p))


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("la,lb", [(1, 1), (8, 3), (3, 8), (120, 90),
                                   (300, 301)])
def test_gcd_against_euclid(p, la, lb):
    rng = random.Random(la * 31 + lb)
    g0 = ref.random_poly(rng, 1 + la // 3, p)
    a = ref.mul(g0, ref.random_poly(rng, la, p), p)
    b = ref.mul(g0, ref.random_poly(rng, lb, p), p)
    assert as_list(Poly(a, p).gcd(Poly(b, p))) == ref.gcd(a, b, p)


@pytest.mark.parametrize("dg,du,dv", [(700, 900, 800), (1000, 1200, 1300),
                                      (0, 2000, 1900), (1800, 1, 0)])
def test_gcd_of_constructed_pairs(dg, du, dv):
    # gcd(g0 u, g0 v) = monic(g0) for u, v coprime, which random u and v
    # are modulo a prime this large (the seeds are fixed).
    p = BIG_PRIME
    rng = random.Random(dg + du + dv)
    g0 = ref.random_poly(rng, dg + 1, p)
    a = ref.mul(g0, ref.random_poly(rng, du + 1, p), p)
    b = ref.mul(g0, ref.random_poly(rng, dv + 1, p), p)
    assert as_list(Poly(a, p).gcd(Poly(b, p))) == ref.monic(g0, p)
    assert as_list(Poly(b, p).gcd(Poly(a, p))) == ref.monic(g0, p)


@pytest.mark.parametrize("p", [2, 7, BIG_PRIME])
def test_gcd_with_zero_and_monic(p):
    f = Poly([3, 0, 5 % p or 1, 2 % p or 1], p)
    zero = Poly([], p)
    assert f.gcd(zero) == zero.gcd(f) == f.monic()
    assert zero.gcd(zero) == zero
    assert zero.monic() == zero
    assert as_list(f.monic()) == ref.monic(as_list(f), p)
    assert f.gcd(f * Poly([1, 1], p)) == f.monic()
