// The gcd on inputs with a planted common factor G: the result is monic,
// divides both inputs, is a multiple of G, and has the degree of the gcd
// found by a plain reference Euclid.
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
    int dG = in.range(0, 12);
    Poly g = in.poly(dG, p, true);
    Poly a = trimmed(ref_polmul(g, in.poly(in.range(0, 30), p, true), p));
    Poly b = trimmed(ref_polmul(g, in.poly(in.range(0, 30), p, true), p));
    if (in.flag()) b = trimmed(ref_polmul(b, a, p));  // b a multiple of a
    int dA = (int)a.size() - 1, dB = (int)b.size() - 1;
    bool swap = in.flag();
    if (swap) std::swap(a, b), std::swap(dA, dB);
    Arr A(dA + 1, a), B(dB + 1, b);
    int d = polgcd64s(A.p(), B.p(), dA, dB, p);
    FUZZ_CHECK(d >= 0 && d <= (dA < dB ? dA : dB));
    Poly h = A.vec(d + 1);
    FUZZ_CHECK(h[d] == 1);
    FUZZ_CHECK(ref_rem(a, h, p).empty() && ref_rem(b, h, p).empty());
    FUZZ_CHECK(ref_rem(h, g, p).empty());
    FUZZ_CHECK(h == ref_gcd(a, b, p));
  }
  return 0;
}
