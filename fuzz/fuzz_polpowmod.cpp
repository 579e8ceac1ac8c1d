// A^n mod B against repeated products for small n and against a plain
// right-to-left square-and-multiply for large n; also n = 0 (B may then be
// zero), negative n (same as n = 1), and the base left divided in place.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  for (int round = 0; round < 3 && in.left() > 0; round++) {
    int64_t p = in.prime();
    unsigned kind = in.u8() % 4;  // n = 0, small, negative, large
    int dB = in.range(kind == 0 ? -1 : 0, 16);
    int dA = in.range(-1, 2 * dB + 4);
    Poly a = in.poly(dA, p, true), b = in.poly(dB, p, true);
    int64_t n = 0;
    if (kind == 1) n = in.range(1, 255) + 256 * (in.u8() & 1);
    if (kind == 2) n = -(int64_t)(in.u64() >> 1) - 1;
    if (kind == 3) n = (int64_t)(in.u64() >> 1);
    long nC = dB > 1 ? dB : 1, nW = dB > 0 ? 2L * dB - 1 : 0;
    Arr A(dA + 1, a), B(dB + 1, b), C(nC), W(nW);
    int d = polpowmod64s(A.p(), n, B.p(), dA, dB, C.p(), W.p(), p);
    FUZZ_CHECK(B.vec(dB + 1) == b);
    if (n == 0) {
      FUZZ_CHECK(d == 0 && C[0] == 1 && A.vec(dA + 1) == a);
      continue;
    }
    Poly base = ref_rem(a, b, p), want;
    if (dA < dB)
      FUZZ_CHECK(A.vec(dA + 1) == a);
    else
      FUZZ_CHECK(same_poly(A.vec(dB), base));
    if (n < 0) {
      want = base;
    } else if (kind == 1) {
      want = ref_rem(Poly{1}, b, p);
      for (int64_t i = 0; i < n; i++)
        want = ref_rem(ref_polmul(want, base, p), b, p);
    } else {
      want = ref_rem(Poly{1}, b, p);
      Poly sq = base;
      for (uint64_t e = (uint64_t)n; e; e >>= 1) {
        if (e & 1) want = ref_rem(ref_polmul(want, sq, p), b, p);
        sq = ref_rem(ref_polmul(sq, sq, p), b, p);
      }
    }
    FUZZ_CHECK(d == ref_degree(want));
    FUZZ_CHECK(C.vec(d + 1) == want);
  }
  return 0;
}
