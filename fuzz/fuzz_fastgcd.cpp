// The half-gcd route against polgcd64s, word for word, with W of exactly the
// _itch size (ASan's redzones on both ends).  The input chooses the modulus
// (composite ones included, where only the definedness of the result is
// promised), the crossovers (tiny ones, so that the recursion and its base
// case are reached on short inputs, or the exported routine's own), the
// degrees, a planted common factor, a quotient sequence with chosen degree
// drops, and now and then a zero leading coefficient.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "fast/gcd_by_half_gcd.h"
#include "fast/gcd_crossover.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "polyref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using zptest::Poly;

namespace {

const int64_t kComposite[] = {4, 15, INT64_C(1) << 62, 6, 2 * 65537};

// r_{i-1} = q_i r_i + r_{i+1} from the bottom: the pair's remainder sequence
// drops by the quotients' degrees.
void from_quotients(Input &in, int64_t p, int steps, Poly *a, Poly *b) {
  Poly lo, hi = zptest::trimmed(in.poly(in.range(0, 6), p, true));
  for (int i = 0; i < steps; i++) {
    Poly q = in.poly(in.range(1, in.flag() ? 1 : 6), p, true);
    Poly next = zptest::ref_addp(zptest::ref_mul(q, hi, p), lo, p);
    lo = hi;
    hi = next;
  }
  *a = hi;
  *b = lo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  const unsigned mode = in.u8();
  const bool composite = (mode & 7) == 7;
  const int64_t p = composite ? kComposite[in.u8() % 5] : in.prime();
  zp::fast::GcdCrossovers x = zp::fast::gcd_crossovers(p);
  const bool exported = (mode >> 3) % 8 == 0;
  if (!exported) x = {in.range(1, 40), in.range(1, 24), in.range(1, 64)};
  Poly a, b;
  if ((mode >> 6) == 1) {
    from_quotients(in, p, in.range(1, 40), &a, &b);
  } else {
    // A common factor times two cofactors; sizes around the crossover when
    // the exported routine's is in use.
    const int extra = exported ? (int)x.half_gcd - 20 : 0;
    const int dg = in.range(0, 40);
    Poly g = in.poly(dg, p, true);
    a = zptest::ref_mul(g, in.poly(extra + in.range(0, 60), p, true), p);
    b = zptest::ref_mul(g, in.poly(extra + in.range(0, 60), p, true), p);
  }
  if (a.empty() || b.empty()) return 0;  // the classical routine's exit
  if (in.flag()) std::swap(a, b);
  const int dA = zptest::deg(a), dB = zptest::deg(b);
  if (in.u8() % 16 == 0) b[(size_t)dB] = 0;  // broken: a zero leading word
  Arr A(dA + 1, a), B(dB + 1, b), A2(dA + 1, a), B2(dB + 1, b);
  Arr W(exported ? polgcd64s_itch(dA, dB)
                 : zp::fast::gcd_by_half_gcd_itch(dA, dB, x));
  const int got =
      exported ? polgcd64s_scr(A.p(), B.p(), dA, dB, p, W.p())
               : zp::fast::gcd_by_half_gcd(A.p(), B.p(), dA, dB, p, W.p(), x);
  FUZZ_CHECK(got >= -1 && got <= (dA > dB ? dA : dB));
  if (composite) return 0;  // defined, not necessarily polgcd64s's
  const int want = polgcd64s(A2.p(), B2.p(), dA, dB, p);
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(got < 0 ||
             memcmp(A.p(), A2.p(), sizeof(int64_t) * (size_t)(got + 1)) == 0);
  return 0;
}
