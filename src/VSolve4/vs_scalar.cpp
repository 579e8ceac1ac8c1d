// The solver module's exported copies of the scalar residue operations.
#include "internal/vsolve_scalar.h"
#include "zpoly64.h"

int64_t VSadd64s(int64_t a, int64_t b, int64_t p) {
  return zp::vs::add(a, b, p);
}

int64_t VSsub64s(int64_t a, int64_t b, int64_t p) {
  return zp::vs::sub(a, b, p);
}

int64_t VSneg64s(int64_t a, int64_t p) { return zp::vs::neg(a, p); }

int64_t VSmul64s(int64_t a, int64_t b, int64_t p) {
  return zp::vs::mul(a, b, p);
}
