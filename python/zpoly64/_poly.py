"""The Poly class: a dense polynomial over Z_p on the zpoly64 library."""

from __future__ import annotations

import numbers
import operator
from typing import Any, Iterable, Iterator, Union

import numpy as np
import numpy.typing as npt

from . import _zpoly64 as _ext

P_MAX = 2**63 - 1
_INT64_LIMIT = 2**63
# Exponents past int64 are split into digits of this many bits.
_EXPONENT_DIGIT = 62

_Coeffs = npt.NDArray[np.int64]
Operand = Union["Poly", int]


def _modulus(p: Any) -> int:
    p = operator.index(p)
    if not 2 <= p <= P_MAX:
        raise ValueError(f"modulus p = {p} is out of range [2, 2^63 - 1]")
    return p


def _frozen(a: _Coeffs) -> _Coeffs:
    """A read-only view: a Poly never changes, and shares its words."""
    v = a.view()
    v.flags.writeable = False
    return v


def _residues(values: Any, p: int) -> _Coeffs:
    """values as a C-contiguous int64 array of residues mod p, the array
    itself when it already is one."""
    if not isinstance(values, np.ndarray):
        try:
            items = [operator.index(v) % p for v in values]
        except TypeError:
            raise TypeError("coefficients and points must be integers") from None
        return np.array(items, dtype=np.int64)
    a = values
    kind = a.dtype.kind
    if kind == "O":
        flat = [operator.index(v) % p for v in a.ravel()]
        return np.array(flat, dtype=np.int64).reshape(a.shape)
    if kind == "u":
        # Words of 2^63 and more have no int64 form: reduce them unsigned.
        return np.mod(a.astype(np.uint64), np.uint64(p)).astype(np.int64)
    if kind not in "ib":
        raise TypeError(f"coefficients and points must be integers, not {a.dtype}")
    if a.dtype != np.int64:
        a = a.astype(np.int64)
    if a.size and (a.min() < 0 or a.max() >= p):
        a = np.mod(a, p)
    return np.ascontiguousarray(a)


def _trimmed(a: _Coeffs) -> _Coeffs:
    if a.size and a[-1] == 0:
        nonzero = np.flatnonzero(a)
        a = a[: nonzero[-1] + 1 if nonzero.size else 0]
    return a


class Poly:
    """A dense polynomial over Z_p, immutable.

    Poly(coeffs, p): coeffs lowest degree first, a sequence of integers or a
    1-dimensional integer numpy array, reduced mod p; 2 <= p <= 2^63 - 1.
    A C-contiguous int64 array already reduced is kept without a copy (its
    words are then shared: do not change them afterwards).

    Sums, differences and products work for any such p; division, gcd,
    powmod and roots need p prime (ValueError otherwise).  Operands with
    different moduli raise ValueError; ints are constants.

    Long operations release the GIL, except roots(): the library's
    generator words it uses are global, so it keeps the GIL and a lock.
    """

    __slots__ = ("_c", "_p")
    _c: _Coeffs
    _p: int
    # numpy scalars and arrays defer to Poly's own operators (np.int64(3) + f
    # is a Poly, not an array of f's coefficients plus 3).
    __array_ufunc__ = None

    def __init__(self, coeffs: Iterable[int] | npt.ArrayLike, p: int) -> None:
        self._p = _modulus(p)
        c = _residues(coeffs, self._p)
        if c.ndim != 1:
            raise ValueError("coefficients must be 1-dimensional")
        self._c = _frozen(_trimmed(c))

    @classmethod
    def _of(cls, c: _Coeffs, p: int) -> Poly:
        """A Poly on the extension's trimmed residues c, as they are: a fresh
        array, nobody else's, so it is made read-only in place."""
        c.flags.writeable = False
        f = object.__new__(cls)
        f._c = c
        f._p = p
        return f

    @classmethod
    def from_roots(cls, roots: Iterable[int] | npt.ArrayLike, p: int) -> Poly:
        """prod (x - r) over the roots r (reduced mod p, repeats kept)."""
        p = _modulus(p)
        v = _residues(roots, p).ravel()
        return cls._of(_ext.from_roots(v, p), p)

    # ---- attributes ----------------------------------------------------

    @property
    def p(self) -> int:
        return self._p

    @property
    def coeffs(self) -> _Coeffs:
        """Read-only int64 array of the coefficients, lowest degree first,
        without trailing zeros (empty for the zero polynomial)."""
        return self._c

    @property
    def degree(self) -> int:
        """Degree, -1 for the zero polynomial."""
        return len(self._c) - 1

    def __len__(self) -> int:
        return len(self._c)

    def __getitem__(self, i: int) -> int:
        """Coefficient of x^i (0 past the degree)."""
        i = operator.index(i)
        if i < 0:
            raise IndexError("coefficient index must be >= 0")
        return int(self._c[i]) if i < len(self._c) else 0

    def __iter__(self) -> Iterator[int]:
        """The coefficients as ints, lowest degree first."""
        return iter(self._c.tolist())

    def __bool__(self) -> bool:
        return len(self._c) > 0

    def __repr__(self) -> str:
        return f"Poly({self._c.tolist()}, p={self._p})"

    def __str__(self) -> str:
        terms = []
        for k in range(len(self._c) - 1, -1, -1):
            c = int(self._c[k])
            if c == 0:
                continue
            x = "" if k == 0 else ("x" if k == 1 else f"x^{k}")
            terms.append(str(c) if not x else (x if c == 1 else f"{c}*{x}"))
        return f"{' + '.join(terms) or '0'} (mod {self._p})"

    def __eq__(self, other: object) -> bool:
        if isinstance(other, Poly):
            return self._p == other._p and np.array_equal(self._c, other._c)
        if isinstance(other, numbers.Integral):
            return np.array_equal(self._c, self._constant(int(other))._c)
        return NotImplemented

    def __hash__(self) -> int:
        return hash((self._p, self._c.tobytes()))

    def __reduce__(self) -> tuple[Any, ...]:
        # pickle and copy rebuild through the constructor (no copy of the
        # reduced words on the way in).
        return (Poly, (self._c, self._p))

    # ---- arithmetic ------------------------------------------------------

    def _constant(self, c: int) -> Poly:
        c %= self._p
        return Poly._of(np.array([c] if c else [], dtype=np.int64), self._p)

    def _operand(self, other: Any) -> Poly | None:
        if isinstance(other, Poly):
            if other._p != self._p:
                raise ValueError(
                    f"moduli differ: p = {self._p} and p = {other._p}")
            return other
        if isinstance(other, numbers.Integral):
            return self._constant(int(other))
        return None

    def __pos__(self) -> Poly:
        return self

    def __neg__(self) -> Poly:
        return Poly._of(_ext.neg(self._c, self._p), self._p)

    def __add__(self, other: Operand) -> Poly:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        return Poly._of(_ext.add(self._c, b._c, self._p), self._p)

    __radd__ = __add__

    def __sub__(self, other: Operand) -> Poly:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        return Poly._of(_ext.sub(self._c, b._c, self._p), self._p)

    def __rsub__(self, other: Operand) -> Poly:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        return Poly._of(_ext.sub(b._c, self._c, self._p), self._p)

    def __mul__(self, other: Operand) -> Poly:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        return Poly._of(_ext.mul(self._c, b._c, self._p), self._p)

    __rmul__ = __mul__

    def __divmod__(self, other: Operand) -> tuple[Poly, Poly]:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        q, r = _ext.divmod(self._c, b._c, self._p)
        return Poly._of(q, self._p), Poly._of(r, self._p)

    def __rdivmod__(self, other: Operand) -> tuple[Poly, Poly]:
        b = self._operand(other)
        if b is None:
            return NotImplemented
        return divmod(b, self)

    def __floordiv__(self, other: Operand) -> Poly:
        result = self.__divmod__(other)
        return result if result is NotImplemented else result[0]

    def __rfloordiv__(self, other: Operand) -> Poly:
        result = self.__rdivmod__(other)
        return result if result is NotImplemented else result[0]

    def __mod__(self, other: Operand) -> Poly:
        result = self.__divmod__(other)
        return result if result is NotImplemented else result[1]

    def __rmod__(self, other: Operand) -> Poly:
        result = self.__rdivmod__(other)
        return result if result is NotImplemented else result[1]

    def __pow__(self, e: int, modulus: Operand | None = None) -> Poly:
        """f ** e, or pow(f, e, m) = f.powmod(e, m)."""
        if modulus is not None:
            return self.powmod(e, modulus)
        e = operator.index(e)
        if e < 0:
            raise ValueError("a polynomial power needs an exponent e >= 0")
        result, square = self._constant(1), self
        while e:
            if e & 1:
                result = result * square
            e >>= 1
            if e:
                square = square * square
        return result

    def monic(self) -> Poly:
        """self scaled to leading coefficient 1 (p prime); 0 stays 0."""
        return Poly._of(_ext.monic(self._c, self._p), self._p)

    def gcd(self, other: Operand) -> Poly:
        """Monic greatest common divisor (p prime); gcd(0, 0) = 0."""
        b = self._operand(other)
        if b is None:
            raise TypeError("gcd needs a Poly or an int")
        return Poly._of(_ext.gcd(self._c, b._c, self._p), self._p)

    def powmod(self, e: int, modulus: Operand) -> Poly:
        """self^e mod modulus (p prime, e >= 0 of any size)."""
        m = self._operand(modulus)
        if m is None:
            raise TypeError("powmod needs a Poly or an int modulus")
        e = operator.index(e)
        if e < 0:
            raise ValueError("powmod needs an exponent e >= 0")
        if e < _INT64_LIMIT:
            return Poly._of(_ext.powmod(self._c, e, m._c, self._p), self._p)
        # self^e = (self^(e >> k))^(2^k) * self^(e mod 2^k), each power
        # within the library's int64 exponents.
        high = self.powmod(e >> _EXPONENT_DIGIT, m)
        high = Poly._of(
            _ext.powmod(high._c, 1 << _EXPONENT_DIGIT, m._c, self._p), self._p)
        low = self.powmod(e & ((1 << _EXPONENT_DIGIT) - 1), m)
        return (high * low) % m

    def roots(self) -> _Coeffs:
        """Distinct roots in Z_p (p prime), ascending, as an int64 array."""
        return _frozen(_ext.roots(self._c, self._p))

    def evaluate(self, x: int | npt.ArrayLike) -> int | _Coeffs:
        """Value at an integer x, or int64 array of values at an array of
        points (any shape; by multipoint evaluation above its crossover)."""
        if isinstance(x, numbers.Integral):
            return _ext.evaluate(self._c, int(x) % self._p, self._p)
        points = _residues(x if isinstance(x, np.ndarray) else list(x), self._p)
        values = _ext.evaluate_many(self._c, points.ravel(), self._p)
        return values.reshape(points.shape)

    __call__ = evaluate
