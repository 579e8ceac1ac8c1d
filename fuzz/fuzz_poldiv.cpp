// Division in place checked by A = Q*B + R with deg R < deg B, the monic
// form by A = lead * monic(A), and the linear-multiple subtraction against
// the reference A - (q1 x + q0) B, its plain and pre-inverted forms alike.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

void check_div(Input &in, int64_t p) {
  int dA = in.range(-1, 220), dB = in.range(0, 130);
  Poly a = in.poly(dA, p, in.flag());
  Poly b = in.poly(dB, p, true);
  Arr A(dA + 1, a), B(dB + 1, b);
  int got = poldiv64s(A.p(), B.p(), dA, dB, p);
  FUZZ_CHECK(B.vec(dB + 1) == b);
  if (dA < dB) {
    FUZZ_CHECK(got == dA && A.vec(dA + 1) == a);
    return;
  }
  Poly r = A.vec(dB), q(A.p() + dB, A.p() + dA + 1);
  FUZZ_CHECK(got == ref_degree(r));
  for (int64_t c : A.vec(dA + 1)) FUZZ_CHECK(c >= 0 && c < p);
  FUZZ_CHECK(same_poly(ref_poladd(ref_polmul(q, b, p), r, p), a));
  if (a[dA] != 0) FUZZ_CHECK(q.back() != 0);
}

void check_monic(Input &in, int64_t p) {
  int dA = in.range(-1, 40);
  Poly a = in.poly(dA, p, true);
  Arr A(dA + 1, a);
  monic64s(A.p(), dA, p);
  if (dA < 0) return;
  FUZZ_CHECK(A[dA] == 1);
  for (int i = 0; i <= dA; i++) FUZZ_CHECK(ref_mulmod(A[i], a[dA], p) == a[i]);
}

// A - (q1 x + q0) B by both routines, with A sized max(dA, dB + 1) + 1.
void check_submul(Input &in, int64_t p) {
  bool gcd_step = in.flag();  // dA = dB + 1 and q1 cancels the top term
  int dB = in.range(-1, 40), dA = gcd_step ? dB + 1 : in.range(-1, 40);
  Poly a = in.poly(dA, p, in.flag());
  Poly b = in.poly(dB, p, gcd_step || in.flag());
  int64_t q1 = in.residue(p), q0 = in.residue(p);
  if (gcd_step && dB >= 0) q1 = ref_mulmod(a[dA], ref_inv(b[dB], p), p);
  long n = (dA > dB + 1 ? dA : dB + 1) + 1;
  Poly want;
  int want_deg;
  if (dB < 0) {
    want = a;
    want_deg = dA;
  } else {
    Poly lin = {q0, q1};
    want = ref_polsub(a, ref_polmul(lin, b, p), p);
    want.resize((size_t)n, 0);
    want_deg = ref_degree(want);
  }
  Arr A1(n, a), A2(n, a), B(dB + 1, b);
  int g1 = polsubmul(A1.p(), B.p(), q1, q0, dA, dB, p);
  int g2 = polsubmulP(A2.p(), B.p(), q1, q0, dA, dB, p, recip1((UINT64)p));
  FUZZ_CHECK(g1 == want_deg && g2 == want_deg);
  long touched = dB < 0 ? dA + 1 : n;
  FUZZ_CHECK(A1.vec(touched) == Poly(want.begin(), want.begin() + touched));
  FUZZ_CHECK(A2.vec(touched) == A1.vec(touched));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  for (int round = 0; round < 4 && in.left() > 0; round++) {
    int64_t p = in.prime();
    switch (in.u8() % 3) {
      case 0:
        check_div(in, p);
        break;
      case 1:
        check_monic(in, p);
        break;
      case 2:
        check_submul(in, p);
        break;
    }
  }
  return 0;
}
