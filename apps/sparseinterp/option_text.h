// The text of the command box's own options (its variables and its
// timeout), read the same way by the program and by the library.
#ifndef SPARSEINTERP_OPTION_TEXT_H
#define SPARSEINTERP_OPTION_TEXT_H

#include <string>
#include <vector>

namespace si {

// --box-timeout: a positive decimal up to this many seconds.
constexpr double kMaxBoxTimeout = 1e6;
// --vars N: at most this many variables.
constexpr int kMaxCmdVariables = 4096;

// "--vars N" (x1 .. xN) or "--vars a,b,c" (identifiers, distinct); throws
// input_error.
std::vector<std::string> parse_vars(const std::string &text);
// "--box-timeout S": a decimal number in (0, kMaxBoxTimeout]; throws
// input_error.
double parse_box_timeout(const std::string &text);

}  // namespace si

#endif
