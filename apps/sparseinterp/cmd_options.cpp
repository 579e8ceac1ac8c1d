// The options that only the command black box needs: its variables and its
// timeout.
#include <set>

#include "error.h"
#include "option_text.h"

namespace si {

namespace {

bool is_identifier(const std::string &s) {
  if (s.empty()) return false;
  for (size_t k = 0; k < s.size(); k++) {
    const char c = s[k];
    const bool letter =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(k > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> parse_vars(const std::string &text) {
  std::vector<std::string> names;
  if (!text.empty() &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    // Beyond 9 digits it is too many anyway (and std::stol could throw).
    const long n = text.size() > 9 ? kMaxCmdVariables + 1L : std::stol(text);
    if (n < 1 || n > kMaxCmdVariables)
      throw input_error("--vars: expected a count from 1 to " +
                        std::to_string(kMaxCmdVariables) + ", found '" + text +
                        "'");
    for (long j = 1; j <= n; j++) names.push_back("x" + std::to_string(j));
    return names;
  }
  std::set<std::string> seen;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma - start);
    if (!is_identifier(name))
      throw input_error(
          "--vars: expected a count or names (letters, digits, '_', not "
          "starting with a digit) separated by commas, found '" +
          name + "'");
    if (!seen.insert(name).second)
      throw input_error("--vars: the variable '" + name + "' is given twice");
    names.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (names.size() > (size_t)kMaxCmdVariables)
    throw input_error("--vars: at most " + std::to_string(kMaxCmdVariables) +
                      " variables, found " + std::to_string(names.size()));
  return names;
}

double parse_box_timeout(const std::string &text) {
  // Digits with at most one decimal point: no sign, exponent, inf or nan.
  size_t digits = 0, points = 0;
  bool other = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits++;
    else if (c == '.')
      points++;
    else
      other = true;
  }
  // Longer texts are out of range anyway (and std::stod could throw).
  const bool number = !other && digits > 0 && points <= 1 && text.size() <= 30;
  const double v = number ? std::stod(text) : 0;
  if (!(v > 0 && v <= kMaxBoxTimeout))
    throw input_error(
        "--box-timeout: expected a positive number of seconds up to 1000000, "
        "found '" +
        text + "'");
  return v;
}

}  // namespace si
