// Helpers for the tests of root finding, linear factors, Berlekamp-Massey
// and the Vandermonde solver: the references of polyref.h (products, Horner,
// products of linear factors, power sums), distinct random nodes, and the
// capture of printed lines with their timing fields masked.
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
