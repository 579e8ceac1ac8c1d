// The three output formats over any list of terms, so that the pipeline's
// polynomials and the library's results print alike.  T has nterms(),
// nvars(), name(j), coefficient(k) (signed decimal) and exponent(k, j).
#ifndef SPARSEINTERP_TERM_FORMAT_H
#define SPARSEINTERP_TERM_FORMAT_H

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace si {

// 3*x^2*y - 2*z (no newline); "0" for no terms.
template <class T>
std::string text_of(const T &f) {
  if (f.nterms() == 0) return "0";
  std::string s;
  for (int64_t k = 0; k < f.nterms(); k++) {
    std::string c = f.coefficient(k);
    const bool negative = c[0] == '-';
    if (negative) c.erase(0, 1);
    if (k == 0)
      s += negative ? "-" : "";
    else
      s += negative ? " - " : " + ";
    std::string mono;
    for (int j = 0; j < f.nvars(); j++) {
      const auto e = f.exponent(k, j);
      if (e == 0) continue;
      if (!mono.empty()) mono += "*";
      mono += f.name(j);
      if (e > 1) mono += "^" + std::to_string(e);
    }
    if (mono.empty())
      s += c;
    else if (c == "1")
      s += mono;
    else
      s += c + "*" + mono;
  }
  return s;
}

// One line per term: the coefficient, then the exponents.
template <class T>
std::string terms_of(const T &f) {
  std::string s;
  for (int64_t k = 0; k < f.nterms(); k++) {
    s += f.coefficient(k);
    for (int j = 0; j < f.nvars(); j++)
      s += " " + std::to_string(f.exponent(k, j));
    s += "\n";
  }
  return s;
}

// A JSON string: quotes, backslashes and control bytes escaped; other bytes
// as they are.
inline std::string json_string(const std::string &s) {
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

// {"variables": [...], "terms": [{"exponents": [...], "coefficient":
// "decimal"}, ...]} and a newline.
template <class T>
std::string json_of(const T &f) {
  std::string s = "{\"variables\": [";
  for (int j = 0; j < f.nvars(); j++)
    s += (j ? ", " : "") + json_string(f.name(j));
  s += "], \"terms\": [";
  for (int64_t k = 0; k < f.nterms(); k++) {
    s += k ? ",\n  " : "\n  ";
    s += "{\"exponents\": [";
    for (int j = 0; j < f.nvars(); j++)
      s += (j ? ", " : "") + std::to_string(f.exponent(k, j));
    s += "], \"coefficient\": \"" + std::string(f.coefficient(k)) + "\"}";
  }
  s += f.nterms() == 0 ? "]}\n" : "\n]}\n";
  return s;
}

}  // namespace si

#endif
