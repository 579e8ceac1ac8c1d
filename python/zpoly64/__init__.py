"""Arithmetic on dense polynomials over Z_p on the zpoly64 library.

>>> from zpoly64 import Poly
>>> f = Poly([1, 2, 3], 7)
>>> f * f
Poly([1, 4, 3, 5, 2], p=7)
"""

# The extension's routines exported by name; Poly is built on the others.
from ._zpoly64 import is_prime
from ._poly import Poly

__all__ = ["Poly", "is_prime"]
# Present when the package was built with the sparseinterp pipeline (GMP).
from . import _zpoly64

if hasattr(_zpoly64, "interpolate"):
    from ._interpolate import (BoxError, InterpolationError, Polynomial,
                               interpolate, interpolate_box)

    __all__ += ["BoxError", "InterpolationError", "Polynomial",
                "interpolate", "interpolate_box"]
__version__ = "0.1.0"
