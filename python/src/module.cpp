// The extension module _zpoly64: the library's polynomial routines on int64
// arrays, each call checked so that it can neither exit nor trap.  The
// Poly class of the zpoly64 package is written on these.
#include "extension.h"

PYBIND11_MODULE(_zpoly64, m) {
  m.doc() = "zpoly64 routines on int64 coefficient arrays (see zpoly64.Poly)";
  zpy::bind_checks(m);
  zpy::bind_ring(m);
  zpy::bind_division(m);
  zpy::bind_powmod(m);
  zpy::bind_roots(m);
  zpy::bind_evaluate(m);
  zpy::bind_timing(m);
#ifdef ZPY_WITH_INTERP
  zpy::bind_interp(m);
#endif
}
