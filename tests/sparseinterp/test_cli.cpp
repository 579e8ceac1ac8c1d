// The command line in-process: a table of failure cases, each with its exit
// status and the one-line reason on standard error, plus the successful
// edge cases that share the table's shape.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "pipeline.h"

namespace {

struct Row {
  const char *name;
  std::vector<std::string> args;
  int status;
  const char *out;  // expected standard output, exactly (nullptr: any)
  const char *err;  // a fragment of standard error
};

std::string temp_file(const std::string &content) {
  static int k = 0;
  std::string path = testing::TempDir() + "si_cli_" + std::to_string(getpid()) +
                     "_" + std::to_string(k++);
  std::ofstream(path) << content;
  return path;
}

TEST(Cli, Table) {
  const std::string bad_file = temp_file("1 2\n3 x\n");
  const std::string wide = temp_file(
      "1 0 0 0 0 0 0 0\n1 99999 99999 99999 "
      "99999 99999 0 0\n");
  const std::string p0 = std::to_string(si::kDefaultPrime);
  const std::string vanish = temp_file("5 1 0\n" + p0 + " 0 3\n-7 0 0\n");
  // clang-format off
  const Row rows[] = {
    {"default black box", {"-q"}, 0, nullptr, ""},
    {"zero polynomial prints 0", {"expr:x*y - y*x"}, 0, "0\n",
     "0 terms, verified"},
    {"constant", {"expr:(2+3)*7-50"}, 0, "-15\n", "1 terms"},
    {"single term", {"expr:-3*a^2*b^5"}, 0, "-3*a^2*b^5\n", "1 terms"},
    {"digit out of range", {"expr:x^7 + x^3*y", "--degree", "3,0"}, 1, "",
     "a degree bound is too small (3 shifts tried)"},
    {"node collision", {"expr:x^6 + 2*y", "--degree", "5,1"}, 1, "",
     "verification failed"},
    {"p - 1 not smooth", {"--prime", "9223372036854775783"}, 2, "",
     "p - 1 has the factor 456065899 with no prime factor below 2^20"},
    {"composite prime", {"--prime", "4179340454199820291"}, 2, "",
     "expected an odd prime below 2^63"},
    {"degree product above p - 1", {"expr:x*y*z*u*v", "--degree", "10000"}, 2,
     "", "exceeds p - 1 = 4179340454199820288"},
    {"degree product above a small p - 1", {"det:generic:3", "--prime", "257"},
     2, "", "the product of the degree bounds, 512, exceeds p - 1 = 256"},
    {"coefficient vanishing modulo one prime of two",
     {"terms:" + vanish, "--primes", "2"}, 0, nullptr, "support misses a term"},
    {"coefficient vanishing modulo the only prime", {"terms:" + vanish}, 1, "",
     "verification failed"},
    {"coefficient beyond p/2", {"expr:4179340454199820289*x + 1"}, 1, "",
     "try --primes 2"},
    {"coefficient beyond p/2 with two primes",
     {"expr:4179340454199820289*x + 1", "--primes", "2"}, 0,
     "4179340454199820289*x + 1\n", ""},
    {"second prime given, p - 1 not smooth",
     {"expr:100000000000000000000*x*y + 1", "--prime",
      "4179340454199820289,9223372036854775783"}, 0,
     "100000000000000000000*x*y + 1\n", "coefficients"},
    {"vanishing coefficient, second prime not smooth",
     {"expr:4179340454199820289*x*y + 1", "--prime",
      "4179340454199820289,9223372036854775783"}, 1, "",
     "recovering the support again needs prime 9223372036854775783"},
    {"no verification asked", {"expr:x+1", "--verify", "0"}, 0, "x + 1\n",
     "not verified (--verify 0)"},
    {"malformed expression", {"expr:(x+1))"}, 2, "",
     "expression, position 6: expected an operator or the end"},
    {"malformed terms file", {"terms:" + bad_file}, 2, "",
     ":2: expected an exponent from 0 to 2^31 - 1, found 'x'"},
    {"missing terms file", {"terms:/nonexistent/f"}, 2, "", "cannot be read"},
    {"bounds beyond 2^63", {"terms:" + wide}, 2, "", "2^63 or more"},
    {"unknown family", {"det:hankel:3"}, 2, "", "unknown family 'hankel'"},
    {"bad size", {"det:toeplitz:x"}, 2, "", "expected det:FAMILY:N"},
    {"unknown black box", {"poly:x"}, 2, "", "expected expr:"},
    {"unknown option", {"--fast"}, 2, "", "unknown option '--fast'"},
    {"missing value", {"--degree"}, 2, "", "--degree: a value expected"},
    {"bad number", {"--primes", "two"}, 2, "", "--primes: expected a"},
    {"degree count", {"expr:x+y", "--degree", "1,2,3"}, 2, "",
     "--degree gives 3 bounds for 2 variables"},
    {"two black boxes", {"expr:x", "expr:y"}, 2, "", "one black box expected"},
  };
  // clang-format on
  for (const Row &r : rows) {
    std::ostringstream out, err;
    int status = si::run_cli(r.args, out, err, -1);
    EXPECT_EQ(status, r.status) << r.name << "\n" << err.str();
    if (r.out) {
      EXPECT_EQ(out.str(), r.out) << r.name;
    }
    EXPECT_NE(err.str().find(r.err), std::string::npos)
        << r.name << ": standard error was\n"
        << err.str();
    if (status != 0) {
      // One line of reason, last on standard error.
      std::string e = err.str();
      size_t last = e.rfind('\n', e.size() - 2);
      std::string line = e.substr(last == std::string::npos ? 0 : last + 1);
      EXPECT_EQ(line.compare(0, 14, "sparseinterp: "), 0) << r.name;
    }
  }
  for (auto &f : {bad_file, wide, vanish}) std::remove(f.c_str());
}

// The shift and the random points come from --seed; the result does not.
TEST(Cli, ResultDoesNotDependOnTheSeed) {
  std::string first;
  for (const char *seed : {"1", "2", "77777"}) {
    std::ostringstream out, err;
    ASSERT_EQ(si::run_cli({"det:circulant:5", "--seed", seed}, out, err, -1),
              0);
    EXPECT_NE(err.str().find("shift"), std::string::npos);
    if (first.empty()) first = out.str();
    EXPECT_EQ(out.str(), first) << "seed " << seed;
  }
}

}  // namespace
