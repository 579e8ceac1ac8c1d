// The pre-inverted moduli against plain division: the one-word record and
// its products and 128-bit quotients against unsigned __int128 division, the
// two-word record and its 256-bit quotients and 128-bit products against GMP.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gmp_ref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

// The record of d by its definition: inv = floor((2^128 - 1) / dn) - 2^64.
void check_recip1(UINT64 d, const RECIP &R) {
  unsigned s = (unsigned)__builtin_clzll(d);
  UINT64 dn = d << s;
  UINT64 inv = (UINT64)(~(u128)0 / dn);  // the quotient is 2^64 + inv
  FUZZ_CHECK(R.shift == s && R.d0 == dn && R.d1 == dn && R.inv == inv);
}

// A modulus D >= 2^64 and its record, checked against its definition:
// inv = floor((2^192 - 1) / Dn) - 2^64 with Dn = D * 2^shift.
void two_word_modulus(Input &in, UINT64 *d, RECIP *R) {
  in.words(d, 2);
  if (d[1] == 0) d[1] = 1;
  *R = recip2(d);
  unsigned s = (unsigned)__builtin_clzll(d[1]);
  Z D, t;
  load_words(D, d, 2);
  mpz_mul_2exp(D.v, D.v, s);
  UINT64 dn[2] = {R->d0, R->d1};
  FUZZ_CHECK(R->shift == s && holds_exactly(dn, 2, D));
  mpz_set_ui(t.v, 1);
  mpz_mul_2exp(t.v, t.v, 192);
  mpz_sub_ui(t.v, t.v, 1);
  mpz_fdiv_q(t.v, t.v, D.v);
  mpz_clrbit(t.v, 64);
  UINT64 inv = R->inv;
  FUZZ_CHECK(holds_exactly(&inv, 1, t));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  while (in.left() > 0) {
    unsigned op = in.u8() % 5;
    if (op <= 1) {
      UINT64 d = in.word();
      if (d == 0) d = 1;
      RECIP R = recip1(d);
      check_recip1(d, R);
      if (op == 0) {  // any a, b < d
        UINT64 a = in.word(), b = in.word() % d;
        FUZZ_CHECK(mulrec64(a, b, R) == (UINT64)((u128)a * b % d));
      } else if (op == 1) {  // a[1] < d
        UINT64 a[2];
        in.words(a, 2);
        a[1] %= d;
        u128 A = ((u128)a[1] << 64) | a[0];
        rec128(a, R);
        FUZZ_CHECK(a[0] == (UINT64)(A / d) && a[1] == (UINT64)(A % d));
      }
      continue;
    }
    UINT64 d[2];
    RECIP R;
    two_word_modulus(in, d, &R);
    Z D;
    load_words(D, d, 2);
    if (op == 2) continue;  // the record alone
    if (op == 3) {          // upper half below D
      UINT64 a[4];
      in.words(a, 4);
      Z hi, A, q, r;
      load_words(hi, a + 2, 2);
      mpz_mod(hi.v, hi.v, D.v);
      a[2] = a[3] = 0;
      mpz_export(a + 2, nullptr, -1, 8, 0, 0, hi.v);
      load_words(A, a, 4);
      mpz_tdiv_qr(q.v, r.v, A.v, D.v);
      rec256(a, R);
      FUZZ_CHECK(holds_exactly(a, 2, q) && holds_exactly(a + 2, 2, r));
    } else if (op == 4) {  // a * b < D * 2^128: one factor below D
      UINT64 v[4];
      in.words(v, 4);
      Z a, b;
      load_words(a, v, 2);
      mpz_mod(a.v, a.v, D.v);
      v[0] = v[1] = 0;
      mpz_export(v, nullptr, -1, 8, 0, 0, a.v);
      UINT64 *fa = v, *fb = v + 2;
      if (in.flag()) fa = v + 2, fb = v;
      load_words(a, fa, 2);
      load_words(b, fb, 2);
      mpz_mul(a.v, a.v, b.v);
      mpz_mod(a.v, a.v, D.v);
      {
        UINT128V r = mulrec128i(fa[0], fa[1], fb[0], fb[1], R);
        UINT64 w[2] = {r.lo, r.hi};
        FUZZ_CHECK(holds_exactly(w, 2, a));
      }
      {
        UINT64 r[2];
        unsigned target = in.u8() % 3;  // separate, over a, over b
        UINT64 *out = target == 0 ? r : target == 1 ? fa : fb;
        mulrec128(out, fa, fb, R);
        FUZZ_CHECK(holds_exactly(out, 2, a));
      }
    }
  }
  return 0;
}
