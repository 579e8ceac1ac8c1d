// The cmd: black box: round trips through the example boxes against the
// built-in boxes, the failure table of misbehaving programs (small shell
// scripts written here), a box that answers while it reads, and streams
// on several threads against one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blackbox.h"
#include "cli.h"
#include "cmd_box.h"
#include "error.h"
#include "program_run.h"
#include "si_test_util.h"

namespace {

// A fresh directory for one test's files, removed with them at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/si_cmd_box_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    for (const std::string &f : files_) unlink(f.c_str());
    rmdir(path_.c_str());
  }
  // Writes `text` to `name` with `mode`; returns the path.
  std::string file(const std::string &name, const std::string &text,
                   mode_t mode = 0644) {
    const std::string p = path_ + "/" + name;
    std::ofstream(p) << text;
    chmod(p.c_str(), mode);
    files_.push_back(p);
    return p;
  }
  std::string script(const std::string &name, const std::string &body) {
    return file(name, "#!/bin/sh\n" + body + "\n", 0755);
  }
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

using sitest::Outcome;
using sitest::run_program;

// In-process run of the command line, for the results.
Outcome run_in_process(const std::vector<std::string> &args) {
  std::ostringstream out, err;
  Outcome o;
  o.status = si::run_cli(args, out, err, false);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// True when no child of this process is left, running or a zombie.
bool no_children() {
  return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

bool python3_found() {
  const char *path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/python3").c_str(), X_OK) == 0) return true;
  return false;
}

// A random polynomial in three variables as a terms file.
std::string random_terms_file(TempDir &dir, const std::string &name, int t,
                              int bits, uint64_t seed) {
  zptest::Rng rng(seed);
  si::Poly f = sitest::random_poly(rng, 3, 20, t, bits);
  return dir.file(name, si::format_terms(f));
}

TEST(CmdBox, TermsBoxRoundTripMatchesTheTermsFile) {
  TempDir dir;
  // A space in the name: the arguments reach the program as given.
  const std::string poly = random_terms_file(dir, "poly file.txt", 300, 100, 7);
  const std::vector<std::string> common = {"-q",    "--primes", "3", "--format",
                                           "terms", "--degree", "19"};
  std::vector<std::string> builtin = common, cmd = common;
  builtin.push_back("terms:" + poly);
  // --delay-us only slows the box down.
  cmd.insert(cmd.end(), {"--vars", "3", std::string("cmd:") + TERMS_BOX_BIN,
                         "--delay-us", "1", poly});
  const Outcome a = run_in_process(builtin), b = run_in_process(cmd);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.out, si::format_terms(si::read_terms_file(poly)));
  EXPECT_TRUE(no_children());
}

TEST(CmdBox, ToeplitzBoxMatchesTheBuiltInDeterminant) {
  if (!python3_found()) GTEST_SKIP() << "python3 not found";
  for (int N : {4, 5}) {
    std::string vars;
    for (int j = 0; j < N; j++) vars += (j ? ",x" : "x") + std::to_string(j);
    const Outcome a =
        run_in_process({"-q", "det:toeplitz:" + std::to_string(N)});
    const Outcome b =
        run_in_process({"-q", "--vars", vars, "--degree", std::to_string(N),
                        "cmd:python3", TOEPLITZ_BOX_PY, std::to_string(N)});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out) << "N = " << N;
  }
  EXPECT_TRUE(no_children());
}

TEST(CmdBox, MisbehavingBoxesFailWithTheirReasonAndPoint) {
  TempDir dir;
  const std::string pt = "no valid value for point ";
  struct Row {
    const char *name;
    std::string script;  // the box's body (/bin/sh); empty: `program` as is
    std::string program;
    int status;
    std::string err;  // a fragment of standard error
  } rows[] = {
      {"exits early", "read h; read x; echo 5; exit 3", "", 1,
       "closed its output after 1 of the 16 values of a batch and exited "
       "with status 3: " +
           pt + "1 (x1 = "},
      {"killed by a signal", "read h; echo 5; kill -9 $$", "", 1,
       "after 1 of the 16 values of a batch and was killed by signal 9"},
      {"closes its input and exits", "exec <&-; sleep 0.1; exit 4", "", 1,
       "after 0 of the 16 values of a batch and exited with status 4: " + pt +
           "0 (x1 = "},
      {"too few values", "read h; echo 1; echo 2; exit 0", "", 1,
       "after 2 of the 16 values of a batch and exited with status 0: " + pt +
           "2 ("},
      {"not a number", "read h; echo 12; echo abc; exec sleep 30", "", 1,
       "answered 'abc' where a residue from 0 to p - 1 was expected, alone "
       "on its line: " +
           pt + "1 ("},
      {"extra token", "read h; echo '1 2'; exec sleep 30", "", 1,
       "answered '1 2' where a residue"},
      {"not below p", "read h; echo 4179340454199820289; exec sleep 30", "", 1,
       "answered '4179340454199820289' where a residue"},
      {"negative", "read h; echo -1; exec sleep 30", "", 1,
       "answered '-1' where"},
      {"empty line", "read h; echo; exec sleep 30", "", 1,
       "answered an empty line where"},
      {"more values than asked",
       "read h; printf "
       "'1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n1\\n';"
       " "
       "exec sleep 30",
       "", 1, "wrote more than the 16 values asked for, after point 15 ("},
      {"silent", "read h; exec sleep 30", "", 1,
       "no answer within 0.3 seconds (--box-timeout), killed: " + pt + "0 ("},
      {"closes its output, keeps running", "exec >&-; exec sleep 30", "", 1,
       "closed its output after 0 of the 16 values of a batch and was killed "
       "by signal 9"},
      {"not found", "", "si_cmd_box_no_such_program", 2,
       "box cmd:si_cmd_box_no_such_program: cannot start "
       "'si_cmd_box_no_such_program': No such file or directory"},
      {"not executable", "", dir.file("plain.txt", "1\n"), 2,
       "cannot start '" + dir.path() + "/plain.txt': Permission denied"},
  };
  int k = 0;
  for (const Row &r : rows) {
    const std::string prog =
        r.script.empty() ? r.program
                         : dir.script("box" + std::to_string(k++), r.script);
    // One thread: the batches are the probe search's own, which the
    // messages' counts and points follow.
    const Outcome o = run_program({"--vars", "x1,x2", "--degree", "3", "--jobs",
                                   "1", "--box-timeout", "0.3", "cmd:" + prog});
    EXPECT_EQ(o.status, r.status) << r.name << "\n" << o.err;
    EXPECT_EQ(o.out, "") << r.name;
    EXPECT_NE(o.err.find("sparseinterp: box cmd:" + prog + ": "),
              std::string::npos)
        << r.name << "\n"
        << o.err;
    EXPECT_NE(o.err.find(r.err), std::string::npos) << r.name << "\n" << o.err;
  }
}

TEST(CmdBox, CommandLineNeedsVariablesAndDegrees) {
  struct Row {
    std::vector<std::string> args;
    std::string err;
  } rows[] = {
      {{"--degree", "3", "cmd:true"}, "cmd:true: --vars is required"},
      {{"--vars", "2", "cmd:true"}, "cmd:true: --degree is required"},
      {{"--vars", "0", "--degree", "3", "cmd:true"},
       "--vars: expected a count from 1 to 4096, found '0'"},
      {{"--vars", "4097", "--degree", "3", "cmd:true"}, "found '4097'"},
      {{"--vars", "x,y,x", "--degree", "3", "cmd:true"},
       "--vars: the variable 'x' is given twice"},
      {{"--vars", "x,2y", "--degree", "3", "cmd:true"}, "found '2y'"},
      {{"--vars", "x,,y", "--degree", "3", "cmd:true"}, "found ''"},
      {{"--vars", "x-y", "--degree", "3", "cmd:true"}, "found 'x-y'"},
      {{"--box-timeout", "0", "--vars", "1", "--degree", "3", "cmd:true"},
       "--box-timeout: expected a positive number of seconds up to 1000000, "
       "found '0'"},
      {{"--box-timeout", "-1", "--vars", "1", "--degree", "3", "cmd:true"},
       "found '-1'"},
      {{"--box-timeout", "1e3", "--vars", "1", "--degree", "3", "cmd:true"},
       "found '1e3'"},
      {{"--box-timeout", "1.2.3", "--vars", "1", "--degree", "3", "cmd:true"},
       "found '1.2.3'"},
      {{"--box-timeout", "1000001", "--vars", "1", "--degree", "3", "cmd:true"},
       "found '1000001'"},
      {{"--vars", "2", "det:toeplitz:3"}, "--vars: only for a cmd: black box"},
      {{"--box-timeout", "5", "det:toeplitz:3"},
       "--box-timeout: only for a cmd: black box"},
      {{"--vars", "1", "--degree", "3", "cmd:"},
       "cmd:PROGRAM: the program name is empty"},
      {{"--vars", "1", "--degree", "3,4", "cmd:true"},
       "--degree gives 2 bounds for 1 variables"},
  };
  for (const Row &r : rows) {
    const Outcome o = run_in_process(r.args);
    EXPECT_EQ(o.status, 2) << r.err << "\n" << o.err;
    EXPECT_NE(o.err.find(r.err), std::string::npos) << r.err << "\n" << o.err;
  }
  EXPECT_TRUE(no_children());
}

TEST(CmdBox, ArgumentsAfterTheProgramAreItsOwn) {
  // -q and --degree after cmd:PROGRAM belong to the box: here to terms_box,
  // which refuses them, so the run fails instead of taking them.
  TempDir dir;
  // Comments, a blank line, a '+' sign and a repeated monomial, as terms:
  // takes them.
  const std::string poly =
      dir.file("p.txt", "# f\n\n3 2 1\n-1 0 4\n+2 1 0\n1 2 1\n");
  const std::string box = std::string("cmd:") + TERMS_BOX_BIN;
  const std::vector<std::string> ways[] = {
      {"-q", "--vars", "2", "--degree", "4", box, poly},
      {"-q", "--vars", "2", "--degree", "4", "--bb", box, poly},
      {"-q", "--vars", "2", "--degree", "4", "--bb=" + box, poly},
  };
  for (const std::vector<std::string> &args : ways) {
    const Outcome r = run_in_process(args);
    EXPECT_EQ(r.status, 0) << args[5] << "\n" << r.err;
    EXPECT_EQ(r.out, "4*x1^2*x2 + 2*x1 - x2^4\n") << args[5];
  }
  Outcome o;
  o = run_program({"--vars", "2", "--degree", "4",
                   std::string("cmd:") + TERMS_BOX_BIN, poly, "-q"});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("usage: terms_box"), std::string::npos) << o.err;
}

// The values of x1 along the probes: an identity box on one variable.
void expect_identity(const int64_t *out, int count, int64_t alpha, int64_t k0,
                     const si::Mod &P) {
  int64_t x = P.pow(alpha, (uint64_t)k0);
  for (int i = 0; i < count; i++) {
    ASSERT_EQ(out[i], x) << "probe " << i;
    x = P.mul(x, alpha);
  }
}

TEST(CmdBox, BoxAnsweringWhileReadingDoesNotDeadlock) {
  // terms_box on f = x1 writes its answers in blocks while it reads; a
  // batch of 2^17 points is megabytes each way, more than both pipes hold.
  TempDir dir;
  si::CmdBoxConfig c;
  c.argv = {TERMS_BOX_BIN, dir.file("x1.txt", "1 1\n")};
  c.names = {"x1"};
  c.timeout = 20;
  c.batch = 1 << 17;
  {
    std::unique_ptr<si::BlackBox> box = si::make_cmd_box(c);
    const si::Mod P(si::kDefaultPrime);
    const int64_t alpha = 3;
    std::vector<int64_t> out(c.batch + 5);
    box->probes(&alpha, 11, P)->next(out.data(), (int)out.size());
    expect_identity(out.data(), (int)out.size(), alpha, 11, P);
  }
  EXPECT_TRUE(no_children());
}

TEST(CmdBox, StreamsOnSeveralThreadsMatchOneAndReuseProcesses) {
  TempDir dir;
  const std::string poly = random_terms_file(dir, "p.txt", 40, 62, 11);
  const std::string log = dir.path() + "/starts";
  dir.file("starts", "");
  // Each start of the box leaves a line in `log`.
  const std::string box_sh =
      dir.script("box", "echo started >> '" + log + "'\nexec '" +
                            TERMS_BOX_BIN + "' \"$@\"");
  si::CmdBoxConfig c;
  c.argv = {box_sh, poly};
  c.names = {"x1", "x2", "x3"};
  c.batch = 1000;  // several batches per request
  const si::Poly f = si::read_terms_file(poly);
  std::unique_ptr<si::BlackBox> ref = si::make_terms_box(f, "terms");
  const si::Mod P(sitest::kP63Smooth);
  const int64_t alpha[3] = {5, 7, 11}, scale[3] = {2, 3, 1234567};
  const int kCount = 2500, kThreads = 4;
  std::vector<int64_t> want(kCount);
  ref->scaled_probes(alpha, scale, 3, P)->next(want.data(), kCount);
  {
    std::unique_ptr<si::BlackBox> box = si::make_cmd_box(c);
    for (int round = 0; round < 2; round++) {
      std::vector<std::vector<int64_t>> got(kThreads,
                                            std::vector<int64_t>(kCount));
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
          auto s = box->scaled_probes(alpha, scale, 3, P);
          // Uneven requests, across batch boundaries.
          for (int done = 0; done < kCount;) {
            const int k = std::min(kCount - done, 317 + 211 * t);
            s->next(got[t].data() + done, k);
            done += k;
          }
        });
      for (std::thread &th : threads) th.join();
      for (int t = 0; t < kThreads; t++) EXPECT_EQ(got[t], want) << t;
    }
    // A single point through an evaluator, at another prime.
    const si::Mod Q(si::kDefaultPrime);
    const int64_t x[3] = {123, 456, 789};
    EXPECT_EQ(box->evaluator(Q)->eval(x), si::eval_mod(f, x, Q));
  }
  // The second round and the evaluator reused the first round's processes.
  std::ifstream in(log);
  std::string line;
  int starts = 0;
  while (std::getline(in, line)) starts++;
  EXPECT_GE(starts, 1);
  EXPECT_LE(starts, kThreads);
  EXPECT_TRUE(no_children());
}

TEST(CmdBox, FailedChildIsNotReusedAndNothingIsLeft) {
  TempDir dir;
  // Answers one batch with zeros, then exits; blocked SIGPIPE must turn the
  // writes to it into an error, not a death.
  const std::string once =
      dir.script("once",
                 "read p n count; i=0; while [ $i -lt $count ]; do read x; "
                 "echo 0; i=$((i+1)); done; exec <&-; exit 0");
  si::CmdBoxConfig c;
  c.argv = {once};
  c.names = {"x"};
  c.batch = 8;
  {
    std::unique_ptr<si::BlackBox> box = si::make_cmd_box(c);
    const si::Mod P(si::kDefaultPrime);
    const int64_t alpha = 3;
    std::vector<int64_t> out(16);
    for (int round = 0; round < 2; round++) {
      auto s = box->probes(&alpha, 1, P);
      s->next(out.data(), 8);
      EXPECT_EQ(out[0], 0);
      usleep(100000);  // the box has closed its input: the write gets EPIPE
      try {
        s->next(out.data() + 8, 8);
        ADD_FAILURE() << "a box that exited answered";
      } catch (const si::Error &e) {
        EXPECT_EQ(e.status(), 1);
        EXPECT_NE(e.message().find("after 0 of the 8 values of a batch and "
                                   "exited with status 0: no valid value for "
                                   "point 8 (x = "),
                  std::string::npos)
            << e.message();
      }
    }
  }
  EXPECT_TRUE(no_children());
}

}  // namespace
