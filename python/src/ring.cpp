// Sums, differences, negation and products of coefficient arrays; these
// need no field, any modulus 2 <= p works.
#include <zpoly64.h>

#include <algorithm>

#include "extension.h"

namespace zpy {

namespace {

Coeffs negate(const Coeffs &A, int64_t p) {
  check_modulus(p);
  int dA = degree_of(A);
  Coeffs C = new_coeffs(dA + 1);
  const int64_t *a = A.data();
  int64_t *c = C.mutable_data();
  for (int i = 0; i <= dA; i++) c[i] = neg64s(a[i], p);
  return C;
}

// poladd64s and polsub64s trim only equal degrees: the result is trimmed here.
template <int (*op)(const int64_t *, const int64_t *, int64_t *, int, int,
                    int64_t)>
Coeffs add_or_sub(const Coeffs &A, const Coeffs &B, int64_t p) {
  check_modulus(p);
  int dA = degree_of(A), dB = degree_of(B);
  int d = std::max(dA, dB);
  if (d < 0) return new_coeffs(0);
  Coeffs C = new_coeffs(d + 1);
  op(A.data(), B.data(), C.mutable_data(), dA, dB, p);
  return head(C, degree_of(C));
}

Coeffs multiply(const Coeffs &A, const Coeffs &B, int64_t p) {
  check_modulus(p);
  int dA = degree_of(A), dB = degree_of(B);
  if (dA < 0 || dB < 0) return new_coeffs(0);
  int dC = checked_degree(static_cast<int64_t>(dA) + dB);
  Coeffs C = new_coeffs(dC + 1);
  const int64_t *a = A.data(), *b = B.data();
  int64_t *c = C.mutable_data();
  // One operand twice is a square: one forward transform instead of two.
  bool square = a == b && dA == dB;
  int64_t *W = scratch(square ? polsqr64s_itch(dA) : polmul64s_itch(dA, dB));
  int d;
  {
    ReleaseGilFor release(static_cast<int64_t>(dA) + dB);
    d = square ? polsqr64s_scr(a, c, dA, p, W)
               : polmul64s_scr(a, b, c, dA, dB, p, W);
  }
  // Below a prime, zero divisors can cancel the leading term.
  return head(C, d);
}

}  // namespace

void bind_ring(py::module_ &m) {
  m.def("add", &add_or_sub<poladd64s>, py::arg("a"), py::arg("b"), py::arg("p"),
        "a + b mod p, trimmed.");
  m.def("sub", &add_or_sub<polsub64s>, py::arg("a"), py::arg("b"), py::arg("p"),
        "a - b mod p, trimmed.");
  m.def("neg", &negate, py::arg("a"), py::arg("p"), "-a mod p.");
  m.def("mul", &multiply, py::arg("a"), py::arg("b"), py::arg("p"),
        "a * b mod p by polmul64s_scr (polsqr64s_scr for a is b), trimmed.");
}

}  // namespace zpy
