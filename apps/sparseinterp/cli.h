// The command line of sparseinterp, callable in-process for the tests.
#ifndef SPARSEINTERP_CLI_H
#define SPARSEINTERP_CLI_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cmd_box.h"
#include "error.h"
#include "pipeline.h"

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

// The pieces of run_cli, for the run over several processes.
struct Invocation {
  Options opt;  // log = err unless --quiet; jobs = default_jobs() unless set
  std::string bb = kDefaultBlackBox;
  std::string format = "text";
  bool help = false;
  CmdBoxConfig cmd;  // argv set for a cmd: box
  bool have_vars = false, have_timeout = false;
};
// Throws input_error for bad arguments.
Invocation parse_invocation(const std::vector<std::string> &args,
                            std::ostream &err, int progress_fd);
// The invocation's black box; throws input_error (a cmd: box without
// --vars or --degree, --vars for another box) or the box's own errors.
std::unique_ptr<BlackBox> make_box(const Invocation &inv);
void write_usage(std::ostream &out);
// Interpolates the box and writes the result, and the summary to the log;
// throws Error.
void run_invocation(const Invocation &inv, const BlackBox &box,
                    std::ostream &out);
// Writes the one-line reason; returns the exit status.
int report_error(const Error &e, std::ostream &err);
// The processors this process may run on (its affinity), 1..kMaxJobs.
int default_jobs();

}  // namespace si

#endif
