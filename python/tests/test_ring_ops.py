"""Sums, differences, products and powers against the references, at the
primes and composites of moduli.py, sizes across the product's
crossovers (classical, Karatsuba and transform tiers)."""

import random

import pytest

zpoly64 = pytest.importorskip("zpoly64")
import reference as ref  # noqa: E402
from moduli import COMPOSITES, PRIMES  # noqa: E402

Poly = zpoly64.Poly
MODULI = PRIMES + COMPOSITES

# Operand lengths (0 is the zero polynomial).
SIZES = [(0, 0), (0, 5), (1, 1), (3, 1), (17, 40), (127, 129), (300, 700),
         (1000, 1000), (2100, 2500), (4000, 30)]


def as_list(f):
    return [int(c) for c in f.coeffs]


@pytest.mark.parametrize("p", MODULI)
@pytest.mark.parametrize("la,lb", SIZES)
def test_sum_difference_product(p, la, lb):
    rng = random.Random(hash((p, la, lb)) & 0xFFFF)
    a, b = ref.random_poly(rng, la, p), ref.random_poly(rng, lb, p)
    f, g = Poly(a, p), Poly(b, p)
    assert as_list(f + g) == ref.add(a, b, p)
    assert as_list(f - g) == ref.sub(a, b, p)
    assert as_list(-f) == ref.neg(a, p)
    assert as_list(f * g) == ref.mul(a, b, p)
    assert as_list(f * f) == ref.mul(a, a, p)  # the square's own kernel


@pytest.mark.parametrize("p", MODULI)
def test_cancelling_leading_terms_are_trimmed(p):
    rng = random.Random(p & 0xFFFF)
    a = ref.random_poly(rng, 50, p)
    b = a[:40] + [(c + 1) % p for c in a[40:49]] + [a[49]]
    assert (Poly(a, p) - Poly(a, p)).degree == -1
    assert as_list(Poly(a, p) - Poly(b, p)) == ref.sub(a, b, p)
    assert (Poly(a, p) + (-Poly(a, p))).coeffs.size == 0


@pytest.mark.parametrize("p", [15, 2**62])
def test_products_with_zero_divisors(p):
    # Leading coefficients whose product is 0 mod p: the degree drops.
    q = 3 if p == 15 else 2
    a = [1, 2, p // q]
    b = [5, q, q * (p // q) % p or q]
    assert as_list(Poly(a, p) * Poly(b, p)) == ref.mul(a, b, p)
    assert as_list(Poly([0, p // q], p) * Poly([1, q], p)) == ref.mul(
        [0, p // q], [1, q], p)


@pytest.mark.parametrize("p", [7, 2**63 - 25, 2**63 - 1])
def test_integers_are_constants(p):
    f = Poly([3, 1, 4], p)
    assert f + 5 == 5 + f == Poly([8, 1, 4], p)
    assert f - 5 == Poly([3 - 5, 1, 4], p)
    assert 5 - f == Poly([2, -1, -4], p)
    assert 2 * f == f * 2 == Poly([6, 2, 8], p)
    assert f * p == Poly([], p)
    assert f + (-3 + 10 * p) == Poly([0, 1, 4], p)


@pytest.mark.parametrize("p", [2, 7, 2**63 - 25, 15])
@pytest.mark.parametrize("e", [0, 1, 2, 5, 13])
def test_power(p, e):
    rng = random.Random(e)
    a = ref.random_poly(rng, 9, p)
    expected = [1]
    for _ in range(e):
        expected = ref.mul(expected, a, p)
    assert as_list(Poly(a, p) ** e) == expected
