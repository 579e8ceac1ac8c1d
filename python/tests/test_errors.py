"""Broken input raises a Python exception, never exits or traps: the
library exits on a zero divisor and misbehaves for p not prime, so each
case here would otherwise end the interpreter or give a wrong answer."""

import numpy as np
import pytest

zpoly64 = pytest.importorskip("zpoly64")

Poly = zpoly64.Poly
P = 2**63 - 25
f = Poly([1, 2, 3], P)
zero = Poly([], P)
c15 = Poly([1, 2, 3], 15)
x15 = Poly([0, 1], 15)

CASES = {
    # zero divisors and zero moduli
    "divmod by 0": (lambda: divmod(f, zero), ZeroDivisionError),
    "// by 0": (lambda: f // zero, ZeroDivisionError),
    "% by 0": (lambda: f % zero, ZeroDivisionError),
    "// by the int 0": (lambda: f // 0, ZeroDivisionError),
    "% by a multiple of p": (lambda: f % P, ZeroDivisionError),
    "0 // 0": (lambda: zero // zero, ZeroDivisionError),
    "powmod modulo 0": (lambda: f.powmod(3, zero), ZeroDivisionError),
    "powmod modulo 0, huge e": (lambda: f.powmod(2**80, zero),
                                ZeroDivisionError),
    "pow modulo 0": (lambda: pow(f, 2, zero), ZeroDivisionError),
    # p out of range
    "p = 1": (lambda: Poly([1], 1), ValueError),
    "p = 0": (lambda: Poly([1], 0), ValueError),
    "p < 0": (lambda: Poly([1], -7), ValueError),
    "p = 2^63": (lambda: Poly([1], 2**63), ValueError),
    "p = 2^64 + 13": (lambda: Poly([1], 2**64 + 13), ValueError),
    "from_roots p = 1": (lambda: Poly.from_roots([1], 1), ValueError),
    "p not an integer": (lambda: Poly([1], 7.0), TypeError),
    # p composite where a field is needed
    "divmod p = 15": (lambda: divmod(c15, x15 + 2), ValueError),
    "// p = 15": (lambda: c15 // 2, ValueError),
    "gcd p = 15": (lambda: c15.gcd(x15), ValueError),
    "gcd with 0, p = 15": (lambda: c15.gcd(0), ValueError),
    "monic p = 15": (lambda: c15.monic(), ValueError),
    "powmod p = 15": (lambda: x15.powmod(3, c15), ValueError),
    "roots p = 15": (lambda: c15.roots(), ValueError),
    "roots p = 2^63 - 1": (lambda: Poly([1, 1], 2**63 - 1).roots(), ValueError),
    "roots p = 3 * 5^2": (lambda: Poly([1, 0, 1], 75).roots(), ValueError),
    "divmod p = 2^62": (lambda: divmod(Poly([1, 1], 2**62), Poly([1, 1], 2**62)),
                        ValueError),
    # mixed moduli
    "+ mixed": (lambda: f + c15, ValueError),
    "- mixed": (lambda: c15 - f, ValueError),
    "* mixed": (lambda: f * c15, ValueError),
    "divmod mixed": (lambda: divmod(f, Poly([1], 7)), ValueError),
    "gcd mixed": (lambda: f.gcd(Poly([1], 7)), ValueError),
    "powmod mixed": (lambda: f.powmod(2, Poly([0, 1], 7)), ValueError),
    # other operands
    "negative exponent": (lambda: f.powmod(-1, f + 1), ValueError),
    "huge negative exponent": (lambda: f.powmod(-(2**70), f + 1), ValueError),
    "negative power": (lambda: f ** -1, ValueError),
    "roots of 0": (lambda: zero.roots(), ValueError),
    "float operand": (lambda: f + 1.5, TypeError),
    "float coefficient": (lambda: Poly([1, 2.5], 7), TypeError),
    "float array": (lambda: Poly(np.array([1.0, 2.0]), 7), TypeError),
    "2-d coefficients": (lambda: Poly(np.ones((2, 2), dtype=np.int64), 7),
                         ValueError),
    "float point": (lambda: f.evaluate(np.array([0.5])), TypeError),
    "gcd with a string": (lambda: f.gcd("x"), TypeError),
}


@pytest.mark.parametrize("name", list(CASES))
def test_broken_input_raises(name):
    call, error = CASES[name]
    with pytest.raises(error):
        call()


def test_a_composite_modulus_still_multiplies():
    # Only the operations that need a field refuse p = 15.
    assert c15 * x15 == Poly([0, 1, 2, 3], 15)
    assert (c15 + x15) - x15 == c15
    assert Poly.from_roots([3, 5], 15) == Poly([0, 7, 1], 15)
    assert c15(4) == (1 + 8 + 48) % 15


def test_equality_across_moduli_is_false_not_an_error():
    assert Poly([1, 2], 7) != Poly([1, 2], 11)
    assert Poly([3], 7) == 10 and Poly([], 7) == 0
    assert Poly([1], 7) != "1"
