"""Poly against sympy's Poly(..., modulus=p) on random inputs with fixed
seeds.  sympy keeps symmetric residues (-p/2, p/2]: its coefficients are
compared mod p."""

import random

import pytest

zpoly64 = pytest.importorskip("zpoly64")
sympy = pytest.importorskip("sympy")
from sympy.polys.domains import ZZ  # noqa: E402
from sympy.polys.galoistools import gf_pow_mod  # noqa: E402

import reference as ref  # noqa: E402
from moduli import PRIMES  # noqa: E402

Poly = zpoly64.Poly
X = sympy.Symbol("x")

# sympy's arithmetic is pure Python: sizes stay at a few hundred here (the
# references of the other files cover the larger ones).
SIZES = [(1, 1), (4, 9), (40, 25), (150, 170), (300, 210)]


def to_sympy(a, p):
    return sympy.Poly(list(reversed(a)) or [0], X, modulus=p)


def from_sympy(s, p):
    return ref.trim([int(c) % p for c in reversed(s.all_coeffs())])


def as_list(f):
    return [int(c) for c in f.coeffs]


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("la,lb", SIZES)
def test_ring_division_gcd(p, la, lb):
    rng = random.Random(la * 1009 + lb)
    a, b = ref.random_poly(rng, la, p), ref.random_poly(rng, lb, p)
    f, g = Poly(a, p), Poly(b, p)
    sa, sb = to_sympy(a, p), to_sympy(b, p)
    assert as_list(f + g) == from_sympy(sa + sb, p)
    assert as_list(f - g) == from_sympy(sa - sb, p)
    assert as_list(f * g) == from_sympy(sa * sb, p)
    q, r = divmod(f, g)
    sq, sr = sa.div(sb)
    assert (as_list(q), as_list(r)) == (from_sympy(sq, p), from_sympy(sr, p))
    # A common factor, so that the gcd is not 1.
    h = ref.random_poly(rng, 1 + la // 4, p)
    fh, gh = f * Poly(h, p), g * Poly(h, p)
    sg = sympy.gcd(to_sympy(as_list(fh), p), to_sympy(as_list(gh), p))
    assert as_list(fh.gcd(gh)) == ref.monic(from_sympy(sg, p), p)


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("la,lm", [(3, 2), (30, 12), (200, 97), (250, 130)])
def test_powmod(p, la, lm):
    # Any modulus here, repeated and missing roots alike.
    rng = random.Random(la + lm)
    a, m = ref.random_poly(rng, la, p), ref.random_poly(rng, lm, p)
    for e in (0, 1, 7, rng.randrange(2**40)):
        expected = ref.trim(list(reversed(gf_pow_mod(
            list(reversed(a)), e, list(reversed(m)), p, ZZ))))
        assert as_list(Poly(a, p).powmod(e, Poly(m, p))) == expected


@pytest.mark.parametrize("p", PRIMES)
@pytest.mark.parametrize("la", [2, 9, 40])
def test_roots_and_values(p, la):
    rng = random.Random(la)
    # Random factors: some linear, some not, some repeated.
    a = ref.mul(ref.random_poly(rng, la, p),
                ref.from_roots([rng.randrange(p) for _ in range(5)] * 2, p), p)
    s = to_sympy(a, p)
    expected = sorted({(-int(fac.all_coeffs()[1]) * pow(
        int(fac.all_coeffs()[0]), -1, p)) % p
        for fac, _ in s.factor_list()[1] if fac.degree() == 1})
    assert [int(v) for v in Poly(a, p).roots()] == expected
    for x in (0, 1, rng.randrange(p)):
        assert Poly(a, p)(x) == int(s.eval(x)) % p
    r = [rng.randrange(p) for _ in range(la)]
    expected_f = sympy.prod([to_sympy([(-t) % p, 1], p) for t in r])
    assert as_list(Poly.from_roots(r, p)) == from_sympy(expected_f, p)
