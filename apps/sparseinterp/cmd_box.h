// The command black box: the user's own program, started directly and fed
// points over a line-based protocol (README.md, "The cmd: black box").
#ifndef SPARSEINTERP_CMD_BOX_H
#define SPARSEINTERP_CMD_BOX_H

#include <memory>
#include <string>
#include <vector>

#include "blackbox.h"

namespace si {

// --box-timeout: a positive decimal up to this many seconds.
constexpr double kMaxBoxTimeout = 1e6;
// --vars N: at most this many variables.
constexpr int kMaxCmdVariables = 4096;

struct CmdBoxConfig {
  std::vector<std::string> argv;   // the program and its arguments
  std::vector<std::string> names;  // the variables, in the order sent
  double timeout = 60;  // seconds without output before the box is killed
  int batch = 4096;     // points per batch, at most
};

// Degree bounds unknown (the run needs --degree), term bound unknown.
// Starts one copy of the program at once, so that a program that cannot be
// started is reported (input_error) before any work.
std::unique_ptr<BlackBox> make_cmd_box(const CmdBoxConfig &config);

// "--vars N" (x1 .. xN) or "--vars a,b,c" (identifiers, distinct); throws
// input_error.
std::vector<std::string> parse_vars(const std::string &text);
// "--box-timeout S": a decimal number in (0, kMaxBoxTimeout]; throws
// input_error.
double parse_box_timeout(const std::string &text);

}  // namespace si

#endif
