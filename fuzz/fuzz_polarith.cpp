// Polynomial sums, differences, products and squares against the plain
// coefficient-by-coefficient reference, with every in-place form the
// header allows and arrays of exactly the stated sizes.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

// Sum or difference; `how`: 0 apart, 1 C is A, 2 C is B, 3 A is B (dA = dB),
// 4 all three one array.
void check_addsub(Input &in, int64_t p, bool add) {
  int (*f)(const int64_t *, const int64_t *, int64_t *, int, int, int64_t) =
      add ? poladd64s : polsub64s;
  unsigned how = in.u8() % 5;
  int dA = in.range(-1, 40), dB = how >= 3 ? dA : in.range(-1, 40);
  Poly a = in.poly(dA, p, true);
  Poly b = how >= 3 ? a : in.poly(dB, p, true);
  int dC = dA > dB ? dA : dB;
  long nC = dC + 1;
  Poly want = add ? ref_poladd(a, b, p) : ref_polsub(a, b, p);
  int want_deg = dA != dB ? dC : ref_degree(want);
  Arr A(how == 1 || how == 4 ? nC : dA + 1, a), B(how == 2 ? nC : dB + 1, b),
      C(nC);
  for (long i = 0; i < nC; i++) C[i] = -7;  // C untouched when both are zero
  int64_t *pa = A.p(), *pb = how >= 3 ? A.p() : B.p();
  int64_t *pc = how == 1 || how == 4 ? A.p() : how == 2 ? B.p() : C.p();
  int got = f(pa, pb, pc, dA, dB, p);
  FUZZ_CHECK(got == want_deg);
  if (dC >= 0) FUZZ_CHECK(std::vector<int64_t>(pc, pc + nC) == want);
}

// Product; `how`: 0 apart, 1 C is A, 2 C is B, 3 A, B and C one array.
void check_mul(Input &in, int64_t p) {
  unsigned how = in.u8() % 4;
  bool proper = in.flag();
  int dA = in.range(-1, 150), dB = how == 3 ? dA : in.range(-1, 150);
  Poly a = in.poly(dA, p, proper);
  Poly b = how == 3 ? a : in.poly(dB, p, proper);
  long nC = dA + dB + 1;
  bool zero = dA < 0 || dB < 0;
  Poly want = ref_polmul(a, b, p);
  auto room = [&](int d) { return nC > d + 1 ? nC : d + 1; };
  Arr A(how == 1 || how == 3 ? room(dA) : dA + 1, a),
      B(how == 2 ? room(dB) : dB + 1, b), C(nC);
  for (long i = 0; i < nC; i++) C[i] = -7;
  int64_t *pa = A.p(), *pb = how == 3 ? A.p() : B.p();
  int64_t *pc = how == 1 || how == 3 ? A.p() : how == 2 ? B.p() : C.p();
  std::vector<int64_t> before(pc, pc + (nC > 0 ? nC : 0));
  int got = polmul64s(pa, pb, pc, dA, dB, p);
  if (zero) {
    FUZZ_CHECK(got == -1);
    FUZZ_CHECK(std::vector<int64_t>(pc, pc + (nC > 0 ? nC : 0)) == before);
    return;
  }
  FUZZ_CHECK(got == ref_degree(want));
  FUZZ_CHECK(std::vector<int64_t>(pc, pc + nC) == want);
}

// Square, apart or in place.
void check_sqr(Input &in, int64_t p) {
  bool inplace = in.flag(), proper = in.flag();
  int dA = in.range(-1, 220);
  Poly a = in.poly(dA, p, proper);
  long nB = 2L * dA + 1;
  Arr A(inplace ? (nB > dA + 1 ? nB : dA + 1) : dA + 1, a), B(nB);
  int64_t *pb = inplace ? A.p() : B.p();
  int got = polsqr64s(A.p(), pb, dA, p);
  if (dA < 0) {
    FUZZ_CHECK(got == -1);
    return;
  }
  Poly want = ref_polmul(a, a, p);
  FUZZ_CHECK(got == ref_degree(want));
  FUZZ_CHECK(std::vector<int64_t>(pb, pb + nB) == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  for (int round = 0; round < 4 && in.left() > 0; round++) {
    int64_t p = in.prime();
    switch (in.u8() % 4) {
      case 0:
        check_addsub(in, p, true);
        break;
      case 1:
        check_addsub(in, p, false);
        break;
      case 2:
        check_mul(in, p);
        break;
      case 3:
        check_sqr(in, p);
        break;
    }
  }
  return 0;
}
