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

namespace {

enum class Env {
  kStdoutFull,        // descriptor 1 on /dev/full
  kStdoutClosed,      // descriptor 1 closed
  kStdoutBrokenPipe,  // a pipe with no reader, SIGPIPE ignored
  kStderrClosed,      // descriptor 2 closed
  kStdinClosed,       // descriptor 0 closed
};

struct Outcome {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
  return s;
}

// Runs the program with `args` under `env`; standard output and error are
// captured wherever `env` leaves them alone.
Outcome run(Env env, const std::vector<std::string> &args) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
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
    std::vector<char *> argv{const_cast<char *>(SPARSEINTERP_BIN)};
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(SPARSEINTERP_BIN, argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Outcome o;
  o.out = drain(out[0]);
  o.err = drain(err[0]);
  close(out[0]);
  close(err[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  if (WIFEXITED(ws)) o.status = WEXITSTATUS(ws);
  return o;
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
