"""Sparse interpolation of a black-box polynomial (the sparseinterp pipeline).

>>> from zpoly64 import interpolate
>>> interpolate(lambda p, x, y: 3 * x**2 * y + 7, nvars=2, degree=3,
...             scalar=True)
Polynomial([(3, (2, 1)), (7, (0, 0))], variables=('x1', 'x2'))
"""

from __future__ import annotations

from typing import Any, Callable, Iterable, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

from . import _zpoly64

__all__ = [
    "BoxError",
    "InterpolationError",
    "Polynomial",
    "interpolate",
    "interpolate_box",
]

_Points = npt.NDArray[np.int64]
_Degree = Union[None, int, Sequence[int]]
# The library's defaults (zpi_options_init).
_DEFAULT_SEED = 0x5EED5EED
_MAX_TERMS = (1 << 17) - 1


class InterpolationError(RuntimeError):
    """The polynomial could not be recovered, or the result did not verify."""


class BoxError(RuntimeError):
    """The black box gave a value that is not a residue modulo p, or a
    ``cmd:`` program answered wrongly or not at all."""


class Polynomial(list):
    """A sparse polynomial: a list of ``(coefficient, exponents)`` pairs.

    Coefficients are Python ints, exponents tuples of ints, one per
    variable; terms come largest exponent tuple first.  ``variables`` holds
    the names, ``primes`` the primes the coefficients were recovered with.
    """

    def __init__(self, terms: Iterable[tuple[int, tuple[int, ...]]] = (),
                 variables: Sequence[str] = (),
                 primes: Sequence[int] = ()) -> None:
        super().__init__(terms)
        self.variables: tuple[str, ...] = tuple(variables)
        self.primes: tuple[int, ...] = tuple(primes)

    def as_sympy(self, symbols: Optional[Sequence[Any]] = None) -> Any:
        """The polynomial as a sympy expression in ``symbols`` (default: the
        variables' names).  Needs sympy."""
        import sympy

        if symbols is None:
            symbols = sympy.symbols(self.variables) if self.variables else ()
        symbols = list(symbols)
        if len(symbols) != len(self.variables):
            raise ValueError(f"{len(self.variables)} symbols needed, "
                             f"{len(symbols)} given")
        return sympy.Add(*[sympy.Integer(c) * sympy.Mul(
            *[s ** e for s, e in zip(symbols, ex)]) for c, ex in self])

    def __repr__(self) -> str:
        return f"Polynomial({list.__repr__(self)}, variables={self.variables!r})"


def _degrees(degree: _Degree) -> list[int]:
    if degree is None:
        return []
    if isinstance(degree, (int, np.integer)):
        return [int(degree)]
    d = [int(x) for x in degree]
    if not d:
        raise ValueError("degree: an empty list of bounds")
    return d


def _count(name: str, value: Optional[int], default: int) -> int:
    if value is None:
        return default
    if not isinstance(value, (int, np.integer)) or isinstance(value, bool):
        raise TypeError(f"{name}: expected an int, got {type(value).__name__}")
    return int(value)


def _run_args(nvars: int, degree: _Degree, primes: Optional[int], verify: int,
              seed: Optional[int], jobs: Optional[int],
              max_terms: Optional[int]) -> dict[str, Any]:
    seed_value = _DEFAULT_SEED if seed is None else int(seed)
    if not 0 <= seed_value < 1 << 64:
        raise ValueError("seed: expected an int from 0 to 2^64 - 1")
    degrees = _degrees(degree)
    # The C interface reads nvars bounds from a list: one more or less
    # would go unnoticed there.
    if len(degrees) > 1 and nvars and len(degrees) != nvars:
        raise ValueError(f"degree: {len(degrees)} bounds for {nvars} "
                         "variables")
    return dict(nvars=_count("nvars", nvars, 0), degrees=degrees,
                primes=_count("primes", primes, 0),
                verify=_count("verify", verify, 2), seed=seed_value,
                jobs=_count("jobs", jobs, 1),
                max_terms=_count("max_terms", max_terms, _MAX_TERMS))


def _result(raw: tuple) -> Polynomial:
    status, message, names, terms, primes, _verify_prime = raw
    codes = _zpoly64.interp_status
    if status == codes["bad_input"]:
        raise ValueError(message)
    if status == codes["failed"]:
        raise InterpolationError(message)
    if status == codes["box_failed"]:
        raise BoxError(message)
    if status == codes["out_of_memory"]:
        raise MemoryError(message)
    return Polynomial([(int(c), e) for c, e in terms], names, primes)


def _log(log: Optional[Callable[[str], Any]]) -> Optional[Callable]:
    if log is not None and not callable(log):
        raise TypeError("log: expected a callable or None")
    return log


def _vectorised(f: Callable[..., int]) -> Callable[[_Points, int], Any]:
    def batch(points: _Points, p: int) -> list[int]:
        return [int(f(p, *row)) % p for row in points.tolist()]

    return batch


def _checked(f: Callable[[_Points, int], Any]) -> Callable[[_Points, int],
                                                            _Points]:
    def batch(points: _Points, p: int) -> _Points:
        values = np.asarray(f(points, p))
        if values.shape != (points.shape[0],):
            raise ValueError(f"the function returned shape {values.shape} "
                             f"for {points.shape[0]} points")
        if values.dtype.kind not in "iu":
            if values.dtype != object:
                raise TypeError(f"the function returned {values.dtype} "
                                "values, expected integers")
            values = np.array([int(v) for v in values], dtype=object)
        return np.ascontiguousarray(values.astype(np.int64))

    return batch


def interpolate(f: Callable[..., Any], nvars: int, degree: _Degree = None,
                primes: Optional[int] = None, verify: int = 2,
                seed: Optional[int] = None, jobs: Optional[int] = None, *,
                scalar: bool = False, max_terms: Optional[int] = None,
                min_batch: int = 0,
                log: Optional[Callable[[str], Any]] = None) -> Polynomial:
    """Recovers the sparse polynomial with integer coefficients that ``f``
    evaluates modulo primes.

    ``f(points, p)`` gets an ``(count, nvars)`` int64 array of residues
    modulo the prime ``p`` (below 2^63) and returns the ``count`` values
    modulo p, each in [0, p) (array-like of ints).  With ``scalar=True``,
    ``f(p, x1, ..., xn)`` gets one point at a time as Python ints and may
    return any int (it is reduced modulo p).

    ``degree`` bounds the exponents: one int for every variable or one per
    variable; it is required.  ``primes`` is the number of primes for the
    coefficients (None: as many as the result needs), ``verify`` the random
    points checked at a fresh prime, ``seed`` the random choices, ``jobs``
    the threads calling ``f`` at once (each call takes the GIL, so this
    helps only when f spends its time outside the interpreter, as in long
    numpy operations).  The first requests of a run are a few dozen probes
    and a call of f may cost more than many points, so f is asked for more
    probes than a request needs, the ones past it kept for the next:
    ``min_batch=0`` (the default) times the calls and asks for about as
    many extra probes as cost one call's overhead (up to 4096 a call);
    ``min_batch=K`` asks for at least K (up to 4096), and 1 for exactly
    the probes needed (for an f whose every point is slow).  ``log``, when
    given, is called with each step line of the run (``print`` shows them).

    Raises ``ValueError`` for bad arguments, ``InterpolationError`` when the
    polynomial cannot be recovered or does not verify, ``BoxError`` when f
    returns a value outside [0, p), and whatever ``f`` raised (with its
    traceback) when f fails.
    """
    if not callable(f):
        raise TypeError("f: expected a callable")
    if degree is None:
        raise ValueError("degree: required for a function (one bound for "
                         "every variable, or one per variable)")
    box = _checked(_vectorised(f) if scalar else f)
    args = _run_args(nvars, degree, primes, verify, seed, jobs, max_terms)
    args["min_batch"] = _count("min_batch", min_batch, 0)
    return _result(_zpoly64.interpolate(box, log=_log(log), **args))


def interpolate_box(box: str, nvars: Optional[int] = None,
                    degree: _Degree = None, primes: Optional[int] = None,
                    verify: int = 2, seed: Optional[int] = None,
                    jobs: Optional[int] = None, *,
                    max_terms: Optional[int] = None,
                    log: Optional[Callable[[str], Any]] = None) -> Polynomial:
    """Interpolates one of sparseinterp's built-in boxes by its text:
    ``"det:FAMILY:N"``, ``"expr:TEXT"``, ``"expr:@FILE"``, ``"terms:FILE"``
    or ``"cmd:PROGRAM ARG..."`` (then ``nvars`` and ``degree`` are needed).
    ``degree=None`` takes the box's own bounds; the other arguments are
    those of :func:`interpolate`."""
    if not isinstance(box, str):
        raise TypeError("box: expected a str")
    args = _run_args(nvars or 0, degree, primes, verify, seed, jobs,
                     max_terms)
    return _result(_zpoly64.interpolate_box(box, log=_log(log), **args))
