// Values of a polynomial at one point or at many.
#include <zpoly64.h>

#include "extension.h"

namespace zpy {

namespace {

int64_t evaluate(const Coeffs &A, int64_t x, int64_t p) {
  check_modulus(p);
  int dA = degree_of(A);
  if (x < 0 || x >= p) throw py::value_error("point must be a residue mod p");
  return dA < 0 ? 0 : poleval64s(A.data(), dA, x, p);
}

Coeffs evaluate_many(const Coeffs &A, const Coeffs &X, int64_t p) {
  check_modulus(p);
  if (X.ndim() != 1) throw py::value_error("points must be 1-dimensional");
  int dA = degree_of(A);
  int n = checked_degree(static_cast<int64_t>(X.size()));
  Coeffs Y = new_coeffs(n);
  int64_t *y = Y.mutable_data();
  if (dA < 0) {
    vecfill64s(0, y, n);
    return Y;
  }
  if (n == 0) return Y;
  // The _scr twin takes the product tree above its crossover and Horner
  // below it.
  int64_t *W = scratch(polmultieval64s_itch(dA, n));
  {
    ReleaseGilFor release(static_cast<int64_t>(dA) + n);
    polmultieval64s_scr(A.data(), dA, X.data(), y, n, p, W);
  }
  return Y;
}

}  // namespace

void bind_evaluate(py::module_ &m) {
  m.def("evaluate", &evaluate, py::arg("a"), py::arg("x"), py::arg("p"),
        "a(x) mod p for a residue x.");
  m.def("evaluate_many", &evaluate_many, py::arg("a"), py::arg("x"),
        py::arg("p"),
        "a(x[i]) mod p for residues x[i] by polmultieval64s_scr.");
}

}  // namespace zpy
