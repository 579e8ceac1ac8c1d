// Shared pieces of the _zpoly64 extension: the coefficient array type, the
// checks made before every library call, and the per-thread scratch.
#ifndef ZPOLY64_PYTHON_EXTENSION_H
#define ZPOLY64_PYTHON_EXTENSION_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>

namespace zpy {

namespace py = pybind11;

// Coefficients lowest degree first, residues in [0, p).  The Python layer
// hands in reduced int64 arrays; a C-contiguous int64 array passes through
// without a copy.
using Coeffs = py::array_t<int64_t, py::array::c_style>;

// ValueError unless 2 <= p (p <= 2^63 - 1 holds for any int64).
void check_modulus(int64_t p);
// check_modulus, and ValueError unless p is prime: `what` needs a field.
void check_field(int64_t p, const char *what);
// Deterministic for every 64-bit n.
bool is_prime(uint64_t n);

// Degree of A with top zero words ignored (-1 for none left); ValueError
// when the length does not fit the library's int degrees.
int degree_of(const Coeffs &A);
// The library's degrees are ints: OverflowError past them.
int checked_degree(int64_t degree);
// A fresh array of n words (uninitialised).
Coeffs new_coeffs(int64_t n);
// A itself when it has d + 1 words, else a view of its first d + 1.
Coeffs head(const Coeffs &A, int d);
// A view of words [from, from + n) of A.
Coeffs slice(const Coeffs &A, int64_t from, int64_t n);
// A fresh copy of A[0..d].
Coeffs copy_of(const Coeffs &A, int d);
// Raises ZeroDivisionError "<what> by the zero polynomial".
[[noreturn]] void zero_divisor(const char *what);
// Scratch of at least `words` words, kept per thread and reused by the next
// call; never shared with an argument or result.
int64_t *scratch(int64_t words);

// Operands from this many coefficients release the GIL while the library
// works: below it the release costs more than the call.
constexpr int64_t kReleaseGilFrom = 256;

class ReleaseGilFor {
 public:
  explicit ReleaseGilFor(int64_t size) {
    if (size >= kReleaseGilFrom) release_.emplace();
  }

 private:
  std::optional<py::gil_scoped_release> release_;
};

void bind_checks(py::module_ &m);
void bind_ring(py::module_ &m);
void bind_division(py::module_ &m);
void bind_powmod(py::module_ &m);
void bind_roots(py::module_ &m);
void bind_evaluate(py::module_ &m);
void bind_timing(py::module_ &m);
// zpoly64.interpolate: built when the sparseinterp pipeline is.
void bind_interp(py::module_ &m);

}  // namespace zpy

#endif
