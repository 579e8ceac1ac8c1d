// 128- and 256-bit addition, subtraction and products, modulo the width of
// the result.  Every routine loads all its operands before it stores into r,
// so an operand may be r itself (add128(r, r) doubles r) or lie inside it
// (fma256 with r's own low half as a factor).  Straight-line code: the
// carries are add/adc and sub/sbb chains, never branches.
#include "internal/wide.h"

#include "internal/word.h"
#include "zpoly64.h"

using namespace zp;

namespace {

u256 load256(const u64 *a) { return u256{{a[0], a[1], a[2], a[3]}}; }

void store256(u64 *r, const u256 &x) {
  r[0] = x.w[0];
  r[1] = x.w[1];
  r[2] = x.w[2];
  r[3] = x.w[3];
}

// x + y mod 2^256: one carry chain, the carry out of word 3 dropped.
u256 add_256(const u256 &x, const u256 &y) {
  u256 r;
  unsigned char c = add_carry(0, x.w[0], y.w[0], &r.w[0]);
  c = add_carry(c, x.w[1], y.w[1], &r.w[1]);
  c = add_carry(c, x.w[2], y.w[2], &r.w[2]);
  r.w[3] = x.w[3] + y.w[3] + c;
  return r;
}

// x - y mod 2^256: one borrow chain, the borrow out of word 3 dropped.
u256 sub_256(const u256 &x, const u256 &y) {
  u256 r;
  unsigned char c = sub_borrow(0, x.w[0], y.w[0], &r.w[0]);
  c = sub_borrow(c, x.w[1], y.w[1], &r.w[1]);
  c = sub_borrow(c, x.w[2], y.w[2], &r.w[2]);
  r.w[3] = x.w[3] - y.w[3] - c;
  return r;
}

u256 mul_256(const u64 *a, const u64 *b) {
  return mul_2by2(a[0], a[1], b[0], b[1]);
}

}  // namespace

void add128(UINT128 r, const UINT128 b) {
  store128(r, load128(r) + load128(b));
}

void sub128(UINT128 r, const UINT128 b) {
  store128(r, load128(r) - load128(b));
}

void mul128(UINT128 r, UINT64 x, UINT64 y) { store128(r, (u128)x * y); }

void fma128(UINT128 r, UINT64 x, UINT64 y) {
  store128(r, load128(r) + (u128)x * y);
}

void fms128(UINT128 r, UINT64 x, UINT64 y) {
  store128(r, load128(r) - (u128)x * y);
}

void add256(UINT256 r, const UINT256 b) {
  store256(r, add_256(load256(r), load256(b)));
}

void sub256(UINT256 r, const UINT256 b) {
  store256(r, sub_256(load256(r), load256(b)));
}

// The factors are read in full before r is written; callers still must not
// let r overlap them (the published contract), the square a = b is fine.
void mul256(UINT256 r, const UINT128 a, const UINT128 b) {
  store256(r, mul_256(a, b));
}

void fma256(UINT256 r, const UINT128 a, const UINT128 b) {
  u256 p = mul_256(a, b);  // before r is read or written: a, b may lie in r
  store256(r, add_256(load256(r), p));
}

void fms256(UINT256 r, const UINT128 a, const UINT128 b) {
  u256 p = mul_256(a, b);
  store256(r, sub_256(load256(r), p));
}

void mul256i(UINT256 r, UINT64 a0, UINT64 a1, UINT64 b0, UINT64 b1) {
  store256(r, mul_2by2(a0, a1, b0, b1));
}
