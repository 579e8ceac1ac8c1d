// Division with remainder, monic form and gcd: these need a field, and the
// library exits on a zero divisor, so both are checked first.
#include <zpoly64.h>

#include <string>
#include <utility>

#include "extension.h"

namespace zpy {

namespace {

std::pair<Coeffs, Coeffs> divide(const Coeffs &A, const Coeffs &B, int64_t p) {
  check_field(p, "polynomial division");
  int dA = degree_of(A), dB = degree_of(B);
  if (dB < 0) zero_divisor("polynomial division");
  if (dA < dB) return {new_coeffs(0), copy_of(A, dA)};
  // poldiv64s_scr leaves the remainder below word dB and the quotient from
  // it: both are returned as views of that one array.
  Coeffs R = copy_of(A, dA);
  int64_t *W = scratch(poldiv64s_itch(dA, dB));
  int dR;
  {
    ReleaseGilFor release(dA);
    dR = poldiv64s_scr(R.mutable_data(), B.data(), dA, dB, p, W);
  }
  return {slice(R, dB, dA - dB + 1), slice(R, 0, dR + 1)};
}

Coeffs monic(const Coeffs &A, int64_t p) {
  check_field(p, "monic");
  int dA = degree_of(A);
  Coeffs C = copy_of(A, dA);
  monic64s(C.mutable_data(), dA, p);
  return C;
}

Coeffs gcd(const Coeffs &A, const Coeffs &B, int64_t p) {
  check_field(p, "gcd");
  int dA = degree_of(A), dB = degree_of(B);
  // polgcd64s exits on a zero operand: gcd(a, 0) is monic(a) here.
  if (dB < 0) return monic(A, p);
  if (dA < 0) return monic(B, p);
  Coeffs G = copy_of(A, dA), H = copy_of(B, dB);
  int64_t *W = scratch(polgcd64s_itch(dA, dB));
  int d;
  {
    ReleaseGilFor release(static_cast<int64_t>(dA) + dB);
    d = polgcd64s_scr(G.mutable_data(), H.mutable_data(), dA, dB, p, W);
  }
  return head(G, d);
}

}  // namespace

void bind_division(py::module_ &m) {
  m.def("divmod", &divide, py::arg("a"), py::arg("b"), py::arg("p"),
        "(a // b, a % b) for p prime by poldiv64s_scr; ZeroDivisionError "
        "for b = 0.");
  m.def("monic", &monic, py::arg("a"), py::arg("p"),
        "a scaled to leading coefficient 1 (p prime); 0 stays 0.");
  m.def("gcd", &gcd, py::arg("a"), py::arg("b"), py::arg("p"),
        "Monic gcd of a and b for p prime (0 for a = b = 0).");
}

}  // namespace zpy
