// The sparseinterp program run as a child process, so that its exit
// status, signals and descriptors are real: standard output and error are
// captured through pipes; `setup` runs in the child just before exec (to
// close or redirect descriptors) and may replace either capture.
#ifndef SPARSEINTERP_TEST_PROGRAM_RUN_H
#define SPARSEINTERP_TEST_PROGRAM_RUN_H

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace sitest {

struct Outcome {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

inline std::string drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
  return s;
}

inline Outcome run_program(const std::vector<std::string> &args,
                           const std::function<void()> &setup = {}) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (setup) setup();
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
  // Standard error is small: read after standard output without deadlock.
  o.out = drain(out[0]);
  o.err = drain(err[0]);
  close(out[0]);
  close(err[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  if (WIFEXITED(ws)) o.status = WEXITSTATUS(ws);
  return o;
}

}  // namespace sitest

#endif
