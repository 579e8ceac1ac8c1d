// The command line of sparseinterp, callable in-process for the tests.
#ifndef SPARSEINTERP_CLI_H
#define SPARSEINTERP_CLI_H

#include <ostream>
#include <string>
#include <vector>

namespace si {

// The black box run when no --bb is given: 120 terms in a few milliseconds.
constexpr const char *kDefaultBlackBox = "det:toeplitz:6";

// Runs sparseinterp with the arguments after the program name and returns
// the exit status: 0 on a verified result, 1 when interpolation or
// verification fails, 2 for bad arguments or input.  The polynomial goes to
// `out`; the steps and a one-line reason for any failure go to `err`; the
// root finder's progress lines go to descriptor `progress_fd` (-1: nowhere).
int run_cli(const std::vector<std::string> &args, std::ostream &out,
            std::ostream &err, int progress_fd);

}  // namespace si

#endif
