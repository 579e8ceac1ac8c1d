// a^e mod m by polpowmod64s_scr.  Exponents past int64 are the Python
// layer's (it splits them); here 0 <= e < 2^63.
#include <zpoly64.h>

#include <algorithm>

#include "extension.h"

namespace zpy {

namespace {

Coeffs powmod(const Coeffs &A, int64_t e, const Coeffs &M, int64_t p) {
  check_field(p, "powmod");
  int dA = degree_of(A), dM = degree_of(M);
  if (dM < 0) zero_divisor("powmod modulo");
  if (e < 0) throw py::value_error("powmod needs an exponent e >= 0");
  // Modulo a nonzero constant every residue is 0; the library's n = 0 would
  // give 1 there.
  if (dM == 0) return new_coeffs(0);
  if (e == 0) {
    Coeffs one = new_coeffs(1);
    one.mutable_data()[0] = 1;
    return one;
  }
  if (dA < 0) return new_coeffs(0);
  Coeffs base = copy_of(A, dA);  // divided by M in place when dA >= dM
  Coeffs C = new_coeffs(std::max(dM, 1));
  int64_t *W = scratch(polpowmod64s_itch(dA, dM));
  int d;
  {
    ReleaseGilFor release(dM);
    d = polpowmod64s_scr(base.mutable_data(), e, M.data(), dA, dM,
                         C.mutable_data(), W, p);
  }
  return head(C, d);
}

}  // namespace

void bind_powmod(py::module_ &m) {
  m.def("powmod", &powmod, py::arg("a"), py::arg("e"), py::arg("m"),
        py::arg("p"),
        "a^e mod m for p prime and 0 <= e < 2^63; ZeroDivisionError for "
        "m = 0.");
}

}  // namespace zpy
