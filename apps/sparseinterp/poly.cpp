// Canonical form, printing and evaluation of sparse integer polynomials.
#include "poly.h"

#include <stdio.h>

#include <algorithm>

namespace si {

void Poly::normalize() {
  std::sort(terms.begin(), terms.end(),
            [](const Term &a, const Term &b) { return a.e > b.e; });
  std::vector<Term> out;
  for (Term &t : terms) {
    if (!out.empty() && out.back().e == t.e)
      mpz_add(out.back().c.get(), out.back().c.get(), t.c.get());
    else
      out.push_back(std::move(t));
  }
  out.erase(std::remove_if(out.begin(), out.end(),
                           [](const Term &t) { return t.c.is_zero(); }),
            out.end());
  terms = std::move(out);
}

std::string format_text(const Poly &f) {
  if (f.terms.empty()) return "0";
  std::string s;
  for (size_t k = 0; k < f.terms.size(); k++) {
    const Term &t = f.terms[k];
    std::string c = t.c.str();
    bool negative = c[0] == '-';
    if (negative) c.erase(0, 1);
    if (k == 0)
      s += negative ? "-" : "";
    else
      s += negative ? " - " : " + ";
    bool constant = true;
    std::string mono;
    for (size_t j = 0; j < t.e.size(); j++) {
      if (t.e[j] == 0) continue;
      if (!constant) mono += "*";
      constant = false;
      mono += f.names[j];
      if (t.e[j] > 1) mono += "^" + std::to_string(t.e[j]);
    }
    if (constant)
      s += c;
    else if (c == "1")
      s += mono;
    else
      s += c + "*" + mono;
  }
  return s;
}

std::string format_terms(const Poly &f) {
  std::string s;
  for (const Term &t : f.terms) {
    s += t.c.str();
    for (Exponent e : t.e) s += " " + std::to_string(e);
    s += "\n";
  }
  return s;
}

namespace {

// A JSON string: quotes, backslashes and control bytes escaped; other bytes
// as they are.
std::string json_string(const std::string &s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      r += '\\';
      r += c;
    } else if ((unsigned char)c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", (unsigned)(unsigned char)c);
      r += buf;
    } else {
      r += c;
    }
  }
  return r + "\"";
}

}  // namespace

std::string format_json(const Poly &f) {
  std::string s = "{\"variables\": [";
  for (size_t j = 0; j < f.names.size(); j++)
    s += (j ? ", " : "") + json_string(f.names[j]);
  s += "], \"terms\": [";
  for (size_t k = 0; k < f.terms.size(); k++) {
    const Term &t = f.terms[k];
    s += k ? ",\n  " : "\n  ";
    s += "{\"exponents\": [";
    for (size_t j = 0; j < t.e.size(); j++)
      s += (j ? ", " : "") + std::to_string(t.e[j]);
    s += "], \"coefficient\": \"" + t.c.str() + "\"}";
  }
  s += f.terms.empty() ? "]}\n" : "\n]}\n";
  return s;
}

int64_t eval_mod(const Poly &f, const int64_t *x, const Mod &q) {
  int64_t sum = 0;
  for (const Term &t : f.terms) {
    int64_t v = t.c.mod(q.m());
    for (size_t j = 0; j < t.e.size() && v; j++)
      if (t.e[j]) v = q.mul(v, q.pow(x[j], t.e[j]));
    sum = q.add(sum, v);
  }
  return sum;
}

}  // namespace si
