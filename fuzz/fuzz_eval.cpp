// Evaluation at one and many points (points need not be below p), the
// solver's multiply-by-(x + a) and divide-by-(x - a) primitives in and out
// of place, and the scalar residue operations (with the solver's copies),
// against the plain reference.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

void eval(Input &in, int64_t p) {
  int dA = in.range(-1, 100), n = in.range(0, 8);
  Poly a = in.poly(dA, p, in.flag());
  Poly x((size_t)n);
  for (auto &v : x) v = in.flag() ? in.residue(p) : (int64_t)(in.u64() >> 1);
  Arr A(dA + 1, a), X(n, x), Y(n);
  bool over_points = in.flag();  // Y may be X
  int64_t *y = over_points ? X.p() : Y.p();
  polmultieval64s(A.p(), dA, X.p(), y, n, p);
  for (int i = 0; i < n; i++) {
    int64_t want = ref_eval(a, x[i], p);
    FUZZ_CHECK(y[i] == want);
    FUZZ_CHECK(poleval64s(A.p(), dA, x[i], p) == want);
  }
}

void mul1_div1(Input &in, int64_t p) {
  RECIP R = recip1((uint64_t)p);
  int dA = in.range(-1, 50);
  Poly a = in.poly(dA, p, in.flag());
  int64_t c = in.residue(p);
  Arr A(dA + 2, a);
  polmul164s(A.p(), dA, c, p, R);
  if (dA < 0) {
    FUZZ_CHECK(A[0] == 0);
    return;
  }
  Poly want = ref_polmul(a, Poly{c, 1}, p);
  FUZZ_CHECK(A.vec(dA + 2) == want);

  // Division of the product by (x - r): the quotient and A(r) as remainder.
  int dB = dA + 1;
  int64_t r = in.residue(p);
  Poly b = want;
  bool inplace = in.flag();
  Arr Q(dB + 1);
  int64_t *q = inplace ? A.p() : Q.p();
  int64_t rem = poldiv164s(A.p(), dB, r, q, p, R);
  FUZZ_CHECK(rem == ref_eval(b, r, p));
  FUZZ_CHECK(q[dB] == b[dB]);
  Poly quot(q, q + dB);  // b = quot * (x - r) + rem
  Poly back =
      ref_poladd(ref_polmul(quot, Poly{ref_sub(0, r, p), 1}, p), Poly{rem}, p);
  FUZZ_CHECK(same_poly(back, b));
}

// The scalar residue operations and the solver's copies of four of them.
void scalars(Input &in, int64_t p) {
  int64_t a = in.residue(p), b = in.residue(p);
  {
    FUZZ_CHECK(VSadd64s(a, b, p) == ref_add(a, b, p));
    FUZZ_CHECK(VSsub64s(a, b, p) == ref_sub(a, b, p));
    FUZZ_CHECK(VSneg64s(a, p) == ref_sub(0, a, p));
    FUZZ_CHECK(VSmul64s(a, b, p) == ref_mulmod(a, b, p));
  }
  FUZZ_CHECK(add64s(a, b, p) == ref_add(a, b, p));
  FUZZ_CHECK(sub64s(a, b, p) == ref_sub(a, b, p));
  FUZZ_CHECK(neg64s(a, p) == ref_sub(0, a, p));
  FUZZ_CHECK(mul64s(a, b, p) == ref_mulmod(a, b, p));
  uint64_t m = in.word(), x = in.word(), y = in.word();
  if (m == 0) m = 1;
  y %= m;  // the product's high word below m
  FUZZ_CHECK(mulmod64(x, y, m) == (uint64_t)((u128)x * y % m));
  int64_t big = (int64_t)(in.u64() >> 1);  // an unreduced a >= 0
  int64_t r = big % p;
  FUZZ_CHECK(modinv64s(big, p) == (r == 0 ? 0 : ref_inv(r, p)));
  int64_t n = (int64_t)in.u64();
  int64_t want = n == 0   ? 1
                 : n == 1 ? a
                 : n < 0  ? 1
                          : ref_powmod(a, (uint64_t)n, p);
  FUZZ_CHECK(powmod64s(a, n, p) == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  for (int round = 0; round < 4 && in.left() > 0; round++) {
    int64_t p = in.prime();
    switch (in.u8() % 3) {
      case 0:
        eval(in, p);
        break;
      case 1:
        mul1_div1(in, p);
        break;
      case 2:
        scalars(in, p);
        break;
    }
  }
  return 0;
}
