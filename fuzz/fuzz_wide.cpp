// The 128- and 256-bit routines against GMP: sums, differences, products
// and accumulations modulo 2^128 / 2^256, and the divisions and modular
// products inside their preconditions (quotient below 2^128, nonzero
// divisor), with the aliasing the header allows.
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gmp_ref.h"
#include "zpoly64.h"

using namespace zpfuzz;
using namespace zptest;

namespace {

// A nonzero 128-bit divisor; often one word, or a top digit with few bits.
void divisor(Input &in, UINT64 *d) {
  in.words(d, 2);
  if (in.flag()) d[1] = 0;
  if (d[0] == 0 && d[1] == 0) d[0] = 1;
}

// Replaces the upper half of a (words 2, 3) by itself mod D so that the
// quotient of a by D fits 128 bits.
void reduce_upper(UINT64 *a, const UINT64 *d) {
  Z hi, dd;
  load_words(hi, a + 2, 2);
  load_words(dd, d, 2);
  mpz_mod(hi.v, hi.v, dd.v);
  a[2] = a[3] = 0;
  mpz_export(a + 2, nullptr, -1, 8, 0, 0, hi.v);
}

// r <- r + b or r - b (f), b possibly r itself, against GMP.
void check_add_sub(Input &in, size_t n, void (*f)(UINT64 *, const UINT64 *),
                   bool add) {
  UINT64 r[4], b[4];
  in.words(r, n);
  in.words(b, n);
  const UINT64 *src = in.flag() ? r : b;
  Z zr, zb;
  load_words(zr, r, n);
  load_words(zb, src, n);
  if (add)
    mpz_add(zr.v, zr.v, zb.v);
  else
    mpz_sub(zr.v, zr.v, zb.v);
  f(r, src);
  FUZZ_CHECK(holds_mod(r, n, zr));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in(data, size);
  while (in.left() > 0) {
    unsigned op = in.u8() % 19;
    switch (op) {
      case 0:
        check_add_sub(in, 2, add128, true);
        break;
      case 1:
        check_add_sub(in, 2, sub128, false);
        break;
      case 2:
      case 3:
      case 4: {  // mul128, fma128, fms128
        UINT64 r[2], x = in.word(), y = in.word();
        in.words(r, 2);
        Z z, t;
        load_words(z, r, 2);
        mpz_set_ui(t.v, x);
        mpz_mul_ui(t.v, t.v, y);
        if (op == 2) {
          mul128(r, x, y);
          FUZZ_CHECK(holds_mod(r, 2, t));
        } else if (op == 3) {
          fma128(r, x, y);
          mpz_add(z.v, z.v, t.v);
          FUZZ_CHECK(holds_mod(r, 2, z));
        } else if (op == 4) {
          fms128(r, x, y);
          mpz_sub(z.v, z.v, t.v);
          FUZZ_CHECK(holds_mod(r, 2, z));
        }
        break;
      }
      case 5:
        check_add_sub(in, 4, add256, true);
        break;
      case 6:
        check_add_sub(in, 4, sub256, false);
        break;
      case 7:
      case 8:
      case 9:
      case 10: {  // mul256, fma256, fms256, mul256i
        UINT64 r[4], a[2], b[2];
        in.words(r, 4);
        in.words(a, 2);
        in.words(b, 2);
        unsigned how = in.u8() % 3;  // 0: a, b apart; 1: a is b; 2: inside r
        const UINT64 *fa = a, *fb = how == 1 ? a : b;
        if (how == 2 && op != 7) fa = r, fb = r + 2;  // mul256 forbids it
        Z z, za, zb;
        load_words(z, r, 4);
        load_words(za, fa, 2);
        load_words(zb, fb, 2);
        mpz_mul(za.v, za.v, zb.v);
        if (op == 7) {
          mul256(r, fa, fb);
          FUZZ_CHECK(holds_mod(r, 4, za));
        } else if (op == 8) {
          fma256(r, fa, fb);
          mpz_add(z.v, z.v, za.v);
          FUZZ_CHECK(holds_mod(r, 4, z));
        } else if (op == 9) {
          fms256(r, fa, fb);
          mpz_sub(z.v, z.v, za.v);
          FUZZ_CHECK(holds_mod(r, 4, z));
        } else if (op == 10) {
          mul256i(r, fa[0], fa[1], fb[0], fb[1]);
          FUZZ_CHECK(holds_mod(r, 4, za));
        }
        break;
      }
      case 11: {  // div128 with a[1] < d
        UINT64 a[2], d = in.word();
        in.words(a, 2);
        if (d == 0) d = 1;
        a[1] %= d;
        u128 A = ((u128)a[1] << 64) | a[0];
        div128(a, d);
        FUZZ_CHECK(a[0] == (UINT64)(A / d) && a[1] == (UINT64)(A % d));
        break;
      }
      case 12:
      case 13: {  // div256, div256i with the quotient below 2^128
        UINT64 a[4], d[2];
        in.words(a, 4);
        divisor(in, d);
        reduce_upper(a, d);
        Z za, zd, q, r;
        load_words(za, a, 4);
        load_words(zd, d, 2);
        mpz_tdiv_qr(q.v, r.v, za.v, zd.v);
        if (op == 12) {
          div256(a, d);
          FUZZ_CHECK(holds_mod(a, 2, q) && holds_mod(a + 2, 2, r));
        } else if (op == 13) {
          UINT64 qq[2], rr[2], keep[4];
          memcpy(keep, a, sizeof a);
          div256i(a, d[0], d[1], qq, rr);
          FUZZ_CHECK(holds_mod(qq, 2, q) && holds_mod(rr, 2, r));
          FUZZ_CHECK(memcmp(keep, a, sizeof a) == 0);
        }
        break;
      }
      case 14:
      case 15: {            // mulmod128 (r may be any operand), mulmod128i
        UINT64 v[4], m[2];  // v holds a and b
        in.words(v, 4);
        divisor(in, m);
        Z za, zb, zm;
        load_words(zm, m, 2);
        load_words(za, v, 2);
        mpz_mod(za.v, za.v, zm.v);  // a < m keeps a * b < m * 2^128
        v[0] = v[1] = 0;
        mpz_export(v, nullptr, -1, 8, 0, 0, za.v);
        if (in.flag()) {  // or b < m instead
          UINT64 t0 = v[0], t1 = v[1];
          v[0] = v[2], v[1] = v[3], v[2] = t0, v[3] = t1;
        }
        load_words(za, v, 2);
        load_words(zb, v + 2, 2);
        mpz_mul(za.v, za.v, zb.v);
        mpz_mod(za.v, za.v, zm.v);
        if (op == 14) {
          UINT64 r[2];
          unsigned target = in.u8() % 4;  // separate, over a, over b, over m
          UINT64 *out = target == 0   ? r
                        : target == 1 ? v
                        : target == 2 ? v + 2
                                      : m;
          mulmod128(out, v, v + 2, m);
          FUZZ_CHECK(holds_mod(out, 2, za));
        } else if (op == 15) {
          UINT128V r = mulmod128i(v[0], v[1], v[2], v[3], m[0], m[1]);
          UINT64 w[2] = {r.lo, r.hi};
          FUZZ_CHECK(holds_mod(w, 2, za));
        }
        break;
      }
      case 16:
      case 17:
      case 18: {
        // Outside the preconditions, with the zero-divide trap made to
        // return: the documented fallbacks are the quotient mod 2^width with
        // the exact remainder, and zeros (or a unchanged) for a zero divisor.
        UINT64 a[4], d[2];
        in.words(a, 4);
        in.words(d, 2);
        if (in.flag()) d[1] = 0;
        Z za, zd, q, r;
        load_words(zd, d, 2);
        __int128zero = 1;
        if (op == 16) {
          load_words(za, a, 4);
          bool zero = mpz_sgn(zd.v) == 0;
          if (!zero) mpz_tdiv_qr(q.v, r.v, za.v, zd.v);
          UINT64 qq[2], rr[2];
          div256i(a, d[0], d[1], qq, rr);
          div256(a, d);
          FUZZ_CHECK(holds_mod(qq, 2, q) && holds_mod(rr, 2, r));
          FUZZ_CHECK(holds_mod(a, 2, q) && holds_mod(a + 2, 2, r));
        } else if (op == 17) {
          load_words(za, a, 2);
          load_words(q, a + 2, 2);
          mpz_mul(za.v, za.v, q.v);
          if (mpz_sgn(zd.v) != 0) mpz_mod(r.v, za.v, zd.v);
          UINT64 out[2];
          mulmod128(out, a, a + 2, d);
          UINT128V v = mulmod128i(a[0], a[1], a[2], a[3], d[0], d[1]);
          UINT64 w[2] = {v.lo, v.hi};
          FUZZ_CHECK(holds_mod(out, 2, r) && holds_mod(w, 2, r));
        } else if (op == 18) {
          UINT64 dd = d[0] % 4 == 0 ? 0 : in.word(), keep[2] = {a[0], a[1]};
          load_words(za, a, 2);
          div128(a, dd);
          if (dd == 0) {
            FUZZ_CHECK(a[0] == keep[0] && a[1] == keep[1]);
          } else {
            mpz_tdiv_qr_ui(q.v, r.v, za.v, dd);
            FUZZ_CHECK(holds_mod(a, 1, q) && holds_mod(a + 1, 1, r));
          }
        }
        __int128zero = 0;
        break;
      }
    }
  }
  return 0;
}
