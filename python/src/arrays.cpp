// Coefficient arrays handed between Python and the library: degrees,
// fresh results, views instead of copies, and reusable scratch.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "extension.h"

namespace zpy {

int checked_degree(int64_t degree) {
  if (degree >= INT_MAX) {
    throw py::value_error("degree " + std::to_string(degree) +
                          " exceeds the library's limit of 2^31 - 2");
  }
  return static_cast<int>(degree);
}

int degree_of(const Coeffs &A) {
  if (A.ndim() != 1)
    throw py::value_error("coefficients must be 1-dimensional");
  const int64_t *a = A.data();
  int64_t d = static_cast<int64_t>(A.size()) - 1;
  while (d >= 0 && a[d] == 0) d--;
  return checked_degree(d);
}

Coeffs new_coeffs(int64_t n) { return Coeffs(static_cast<py::ssize_t>(n)); }

Coeffs slice(const Coeffs &A, int64_t from, int64_t n) {
  // A view keeps A alive through its base: no words are copied.
  return Coeffs({static_cast<py::ssize_t>(n)},
                {static_cast<py::ssize_t>(sizeof(int64_t))}, A.data() + from,
                A);
}

Coeffs head(const Coeffs &A, int d) {
  if (static_cast<int64_t>(A.size()) == d + 1) return A;
  return slice(A, 0, d + 1);
}

Coeffs copy_of(const Coeffs &A, int d) {
  Coeffs C = new_coeffs(d + 1);
  if (d >= 0)
    std::memcpy(C.mutable_data(), A.data(), (d + 1) * sizeof(int64_t));
  return C;
}

void zero_divisor(const char *what) {
  std::string message = std::string(what) + " by the zero polynomial";
  PyErr_SetString(PyExc_ZeroDivisionError, message.c_str());
  throw py::error_already_set();
}

int64_t *scratch(int64_t words) {
  // Kept between calls: a fresh buffer of this size would be page-faulted in
  // on every product, which at degree 10^4 costs more than the wrapper.
  thread_local std::vector<int64_t> buffer;
  if (words < 1) words = 1;
  if (static_cast<int64_t>(buffer.size()) < words) {
    buffer.clear();
    buffer.shrink_to_fit();
    buffer.resize(static_cast<size_t>(words));
  }
  return buffer.data();
}

}  // namespace zpy
