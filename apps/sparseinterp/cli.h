// The command line of sparseinterp, callable in-process for the tests: a
// program on the interpolation library of zpoly64/interp.h.
#ifndef SPARSEINTERP_CLI_H
#define SPARSEINTERP_CLI_H

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "error.h"
#include "zpoly64/interp.h"

namespace si {

// The black box run when no --bb is given: 120 terms in a few milliseconds.
constexpr const char *kDefaultBlackBox = "det:toeplitz:6";
// Runs sparseinterp with the arguments after the program name and returns
// the exit status: 0 on a verified result, 1 when interpolation or
// verification fails, 2 for bad arguments or input.  The polynomial goes to
// `out`; the steps, progress lines (rewritten in place when err is a
// terminal) and a one-line reason for any failure go to `err`.
int run_cli(const std::vector<std::string> &args, std::ostream &out,
            std::ostream &err, bool err_is_terminal);

// The pieces of run_cli, for the run over several processes.
namespace program {

// Largest --primes and --jobs.
constexpr int64_t kMaxPrimes = 4096;
constexpr int kMaxJobs = 1024;

// The log of a run on the error stream: step lines, and progress lines
// either one per line or, on a terminal, one line rewritten in place that
// the next other line ends first.
struct ErrLog {
  std::ostream &err;
  bool in_place;
  bool open = false;
  static constexpr size_t kInPlaceWidth = 79;
  static void line(void *ctx, const char *text);      // a zpi_log_fn
  static void progress(void *ctx, const char *text);  // a zpi_log_fn
  void end_line();
};

struct Invocation {
  Invocation() {
    zpi_options d;
    zpi_options_init(&d);
    verify = d.verify;
    seed = d.seed;
    max_terms = d.max_terms;
  }
  std::string bb = kDefaultBlackBox;
  std::string format = "text";
  bool help = false, quiet = false;
  std::vector<int64_t> degree, primes;
  int64_t nprimes = 0;  // 0: auto
  int64_t verify, max_terms;
  uint64_t seed;
  int jobs = 1;                       // default_jobs() unless set
  std::vector<std::string> cmd_argv;  // a cmd: box's program and arguments
  std::vector<std::string> names;     // its variables (--vars)
  double box_timeout = 0;
  bool have_vars = false, have_timeout = false;
  // The library's options for this invocation; they point into it (keep it
  // alive and unchanged).  log: the run's log, or none.
  void fill(zpi_options *opt, ErrLog *log) const;

 private:
  mutable std::vector<const char *> name_ptrs;
};

// Throws input_error for bad arguments.
Invocation parse_invocation(const std::vector<std::string> &args);

// The invocation's box, opened (see zpi_box_status), freed with the object.
class OpenBox {
 public:
  OpenBox(const Invocation &inv, const zpi_options &opt);
  ~OpenBox() { zpi_box_free(b_); }
  OpenBox(const OpenBox &) = delete;
  OpenBox &operator=(const OpenBox &) = delete;
  zpi_box *get() const { return b_; }

 private:
  zpi_box *b_;
};

// A run's result, freed with the object.
class RunResult {
 public:
  explicit RunResult(zpi_result *r) : r_(r) {}
  ~RunResult() { zpi_result_free(r_); }
  RunResult(const RunResult &) = delete;
  RunResult &operator=(const RunResult &) = delete;
  const zpi_result *get() const { return r_; }

 private:
  zpi_result *r_;
};

// The program's exit status for a status of the library.
int exit_status(int zpi_status);
void write_usage(std::ostream &out);
// Writes the polynomial in the invocation's format, then the summary to the
// log (none: quiet); throws Error when the output cannot be written.
void write_result(const Invocation &inv, const zpi_result *r, std::ostream &out,
                  ErrLog *log);
// Writes the one-line reason; returns the status.
int report_error(int status, const std::string &message, std::ostream &err);
// The processors this process may run on (its affinity), 1..kMaxJobs.
int default_jobs();

}  // namespace program
}  // namespace si

#endif
