// Roots of a polynomial and the polynomial of given roots.
#include <zpoly64.h>

#include <algorithm>
#include <mutex>

#include "extension.h"

namespace zpy {

namespace {

// polroots64s_scr resets and draws the library's generator words seed and
// mult, which are not reentrant.  The lock lets one thread of this module
// at a time in (the GIL is kept as well, so none releases it mid-call); the
// module's copy of the library is its own, so no other user of libzpoly64
// in the process shares those words.
std::mutex generator_lock;

Coeffs roots(const Coeffs &A, int64_t p) {
  check_field(p, "roots");
  int dA = degree_of(A);
  if (dA < 0) {
    throw py::value_error("roots of the zero polynomial: every residue is one");
  }
  Coeffs work = copy_of(A, dA);
  Coeffs V = new_coeffs(dA);
  int64_t *W = scratch(polroots64s_itch(dA));
  int count;
  {
    std::lock_guard<std::mutex> hold(generator_lock);
    count = polroots64s_scr(work.mutable_data(), dA, V.mutable_data(), W, p);
  }
  int64_t *v = V.mutable_data();
  std::sort(v, v + count);
  return head(V, count - 1);
}

Coeffs from_roots(const Coeffs &V, int64_t p) {
  check_modulus(p);
  if (V.ndim() != 1) throw py::value_error("roots must be 1-dimensional");
  int n = checked_degree(static_cast<int64_t>(V.size()));
  Coeffs P = new_coeffs(n + 1);
  int64_t *W = scratch(polLambda64s_itch(n));
  {
    ReleaseGilFor release(n);
    polLambda64s_scr(V.data(), n, P.mutable_data(), W, p);
  }
  return P;
}

}  // namespace

void bind_roots(py::module_ &m) {
  m.def("roots", &roots, py::arg("a"), py::arg("p"),
        "Distinct roots of a in Z_p (p prime), ascending; ValueError for "
        "a = 0.");
  m.def("from_roots", &from_roots, py::arg("v"), py::arg("p"),
        "prod (x - v[i]) mod p for residues v[i].");
}

}  // namespace zpy
