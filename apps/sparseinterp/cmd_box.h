// The command black box: the user's own program, started directly and fed
// points over a line-based protocol (README.md, "The cmd: black box").
#ifndef SPARSEINTERP_CMD_BOX_H
#define SPARSEINTERP_CMD_BOX_H

#include <memory>
#include <string>
#include <vector>

#include "blackbox.h"
#include "option_text.h"

namespace si {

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

}  // namespace si

#endif
