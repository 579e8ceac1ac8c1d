// Sparse multivariate polynomials with integer coefficients: the result of an
// interpolation, and the content of a terms file.
#ifndef SPARSEINTERP_POLY_H
#define SPARSEINTERP_POLY_H

#include <stdint.h>

#include <string>
#include <vector>

#include "bigint.h"
#include "modarith.h"

namespace si {

// Exponents are carried in 64 bits from every input to the output; each one
// lies in [0, kMaxExponent] (a variable's exponents must be distinct modulo
// p - 1 < 2^63, so no much larger exponent could be recovered).
using Exponent = uint64_t;
constexpr Exponent kMaxExponent = (UINT64_C(1) << 62) - 1;

struct Term {
  std::vector<Exponent> e;  // one exponent per variable
  Big c;
};

struct Poly {
  std::vector<std::string> names;
  std::vector<Term> terms;

  // Canonical form: terms sorted by exponent vector, largest first in
  // lexicographic order, equal vectors merged, zero coefficients dropped.
  void normalize();
};

// "3*x^2*y - 2*z"; "0" for the zero polynomial.
std::string format_text(const Poly &f);
// One "coefficient exponent..." line per term: the terms-file format.
std::string format_terms(const Poly &f);
// {"variables": [...], "terms": [{"exponents": [...], "coefficient":
// "decimal"}, ...]}, one term a line, ending in a newline.  Coefficients are
// strings, since they may exceed every JSON reader's numbers; exponents
// (below 2^62) are numbers.
std::string format_json(const Poly &f);
// f(x) mod q for x[0 .. n-1] residues modulo q.
int64_t eval_mod(const Poly &f, const int64_t *x, const Mod &q);

}  // namespace si

#endif
