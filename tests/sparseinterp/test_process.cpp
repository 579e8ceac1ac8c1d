// The program as a process, in the environments an in-process run cannot
// make: standard output full, closed or a broken pipe, standard error or
// input closed.  Each row sets up descriptors in a child and runs the
// program there; the result must then be exact or the failure reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

enum class Env {
  kStdoutFull,        // descriptor 1 on /dev/full
  kStdoutClosed,      // descriptor 1 closed
  kStdoutBrokenPipe,  // a pipe with no reader, SIGPIPE ignored
  kStderrClosed,      // descriptor 2 closed
  kStdinClosed,       // descriptor 0 closed
};

using sitest::Outcome;

// Runs the program with `args` under `env`; standard output and error are
// captured wherever `env` leaves them alone.
Outcome run(Env env, const std::vector<std::string> &args) {
  return sitest::run_program(args, [env] {
    switch (env) {
      case Env::kStdoutFull:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
      case Env::kStdoutClosed:
        close(1);
        break;
      case Env::kStdoutBrokenPipe: {
        int p[2];
        if (pipe(p) != 0) _exit(125);
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        signal(SIGPIPE, SIG_IGN);  // kept across exec
        break;
      }
      case Env::kStderrClosed:
        close(2);
        break;
      case Env::kStdinClosed:
        close(0);
        break;
    }
  });
}

TEST(Process, FailedOutputIsReportedAndNothingLandsInTheResult) {
  // The result is long enough (120 terms) to need more than one write.
  struct {
    const char *name;
    Env env;
    std::vector<std::string> args;
    int status;
    const char *out;  // exactly (nullptr: not captured)
    const char *err;  // a fragment (nullptr: not captured)
  } rows[] = {
      {"standard output full",
       Env::kStdoutFull,
       {"-q"},
       1,
       nullptr,
       "sparseinterp: cannot write to standard output: No space left on "
       "device\n"},
      {"standard output closed",
       Env::kStdoutClosed,
       {"-q"},
       1,
       nullptr,
       "sparseinterp: standard output is closed"},
      {"broken pipe, SIGPIPE ignored",
       Env::kStdoutBrokenPipe,
       {"-q"},
       1,
       nullptr,
       "sparseinterp: cannot write to standard output: Broken pipe"},
      {"help to a full output",
       Env::kStdoutFull,
       {"--help"},
       1,
       nullptr,
       "cannot write to standard output"},
      {"standard error closed",
       Env::kStderrClosed,
       {"expr:x+y"},
       0,
       "x + y\n",
       nullptr},
      {"standard input closed",
       Env::kStdinClosed,
       {"expr:x+y"},
       0,
       "x + y\n",
       "Roots:"},
  };
  for (const auto &r : rows) {
    Outcome o = run(r.env, r.args);
    EXPECT_EQ(o.status, r.status) << r.name << "\n" << o.err;
    if (r.out) {
      EXPECT_EQ(o.out, r.out) << r.name;
    }
    if (r.err) {
      EXPECT_NE(o.err.find(r.err), std::string::npos) << r.name << "\n"
                                                      << o.err;
    }
  }
}

}  // namespace
