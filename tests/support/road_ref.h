// Plain references and helpers for the tests of root finding, linear
// factors, Berlekamp-Massey and the Vandermonde solver: residue arithmetic from
// polyref.h, schoolbook polynomial helpers, power sums,
// and the capture of printed lines with their timing fields masked.
#ifndef ZP_TEST_ROAD_REF_H
#define ZP_TEST_ROAD_REF_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "polyref.h"
#include "rng.h"

namespace zptest {

// a^e for any signed e (a != 0 when e < 0), p prime.
inline int64_t ref_pow_signed(int64_t a, int64_t e, int64_t p) {
  if (e >= 0) return ref_powmod(a, (uint64_t)e, p);
  return ref_powmod(ref_powmod(a, (uint64_t)p - 2, p), (uint64_t)(-e), p);
}

// Horner's rule, coefficients low first.
inline int64_t ref_eval(const Poly &f, int64_t x, int64_t p) {
  int64_t r = 0;
  for (size_t i = f.size(); i-- > 0;) r = ref_add(ref_mulmod(r, x, p), f[i], p);
  return r;
}
inline Poly ref_polmul(const Poly &a, const Poly &b, int64_t p) {
  Poly r(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < b.size(); j++)
      r[i + j] = ref_add(r[i + j], ref_mulmod(a[i], b[j], p), p);
  return r;
}
// prod (x - v) over the list, by one factor at a time.
inline Poly ref_from_roots(const std::vector<int64_t> &v, int64_t p) {
  Poly f{1};
  for (int64_t r : v) f = ref_polmul(f, Poly{(p - r) % p, 1}, p);
  return f;
}

// S[k] = sum_j X[j] V[j]^(k0 + k) for k < len (no zero node when k0 + k < 0).
inline std::vector<int64_t> power_sums(const std::vector<int64_t> &V,
                                       const std::vector<int64_t> &X, int k0,
                                       int len, int64_t p) {
  std::vector<int64_t> S(len, 0);
  for (size_t j = 0; j < V.size(); j++) {
    int64_t w = ref_mulmod(X[j], ref_pow_signed(V[j], k0, p), p);
    if (V[j] == 0 && k0 > 0) w = 0;
    for (int k = 0; k < len; k++) {
      if (V[j] == 0 && k0 + k > 0) break;
      S[k] = ref_add(S[k], w, p);
      w = ref_mulmod(w, V[j], p);
    }
  }
  return S;
}

// n distinct residues in [lo, p) (lo is 0 or 1).
inline std::vector<int64_t> distinct_residues(Rng &rng, int n, int64_t p,
                                              int64_t lo) {
  std::set<int64_t> seen;
  std::vector<int64_t> v;
  while ((int)v.size() < n) {
    int64_t r = rng.residue(p);
    if (r < lo || !seen.insert(r).second) continue;
    v.push_back(r);
  }
  return v;
}

// Runs f with standard output captured; returns what it printed.
template <class F>
std::string captured_stdout(F f) {
  fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A timing printed with "%10d ms" becomes "<ms>"; a line whose field is not
// exactly ten characters of right-aligned digits keeps it, so the comparison
// with the expected text fails.
inline std::string mask_ms(const std::string &line) {
  const std::string tail = " ms";
  if (line.size() < 13 || line.compare(line.size() - 3, 3, tail) != 0)
    return line;
  std::string field = line.substr(line.size() - 13, 10);
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) return line;
  for (size_t k = i; k < field.size(); k++)
    if (!isdigit((unsigned char)field[k])) return line;
  return line.substr(0, line.size() - 13) + "<ms>";
}

inline std::vector<std::string> masked_lines(const std::string &text) {
  std::vector<std::string> out = lines_of(text);
  for (auto &l : out) l = mask_ms(l);
  return out;
}

}  // namespace zptest

#endif
