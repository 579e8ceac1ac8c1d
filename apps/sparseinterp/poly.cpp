// Canonical form, printing and evaluation of sparse integer polynomials.
#include "poly.h"

#include <stdio.h>

#include <algorithm>

#include "term_format.h"

namespace si {

void Poly::normalize() {
  std::sort(terms.begin(), terms.end(),
            [](const Term &a, const Term &b) { return a.e > b.e; });
  std::vector<Term> out;
  for (Term &t : terms) {
    // The sort made equal exponent vectors neighbours, so comparing with the last kept term finds
    // every duplicate.
    if (!out.empty() && out.back().e == t.e)
      mpz_add(out.back().c.get(), out.back().c.get(), t.c.get());
    else
      out.push_back(std::move(t));
  }
  // Zeros go only after merging, since a sum can cancel: 3x and -3x leave one term with
  // coefficient 0.
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const Term &t) { return t.c.is_zero(); }),
            out.end());
  terms = std::move(out);
}

namespace {

// Borrows the polynomial by reference; the formatters below use it only as a temporary within one
// call.
struct PolyTerms {
  const Poly &f;
  int64_t nterms() const { return (int64_t)f.terms.size(); }
  int nvars() const { return (int)f.names.size(); }
  const std::string &name(int j) const { return f.names[(size_t)j]; }
  std::string coefficient(int64_t k) const {
    return f.terms[(size_t)k].c.str();
  }
  Exponent exponent(int64_t k, int j) const {
    return f.terms[(size_t)k].e[(size_t)j];
  }
};

}  // namespace

std::string format_text(const Poly &f) { return text_of(PolyTerms{f}); }
std::string format_terms(const Poly &f) { return terms_of(PolyTerms{f}); }
std::string format_json(const Poly &f) { return json_of(PolyTerms{f}); }

int64_t eval_mod(const Poly &f, const int64_t *x, const Mod &q) {
  int64_t sum = 0;
  for (const Term &t : f.terms) {
    int64_t v = t.c.mod(q.m());
    // A product that reaches 0 stays 0, so the loop stops early; a zero exponent is skipped, which
    // leaves a factor of 1 even where x[j] is 0.
    for (size_t j = 0; j < t.e.size() && v; j++)
      if (t.e[j]) v = q.mul(v, q.pow(x[j], t.e[j]));
    sum = q.add(sum, v);
  }
  return sum;
}

}  // namespace si
