"""Arithmetic on dense polynomials over Z_p on the zpoly64 library.

>>> from zpoly64 import Poly
>>> f = Poly([1, 2, 3], 7)
>>> f * f
Poly([1, 4, 3, 5, 2], p=7)
"""

from . import _zpoly64
from ._poly import Poly

is_prime = _zpoly64.is_prime

__all__ = ["Poly", "is_prime"]
__version__ = "0.1.0"
