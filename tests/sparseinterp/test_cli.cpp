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

// One run of the command line and what it must produce. The two char pointers for output and error
// are borrowed: several rows point into strings built at the top of the test with c_str(), so
// those strings must stay alive and unmodified while the rows are in use.
struct Row {
  const char *name;
  std::vector<std::string> args;
  // In the table below, 1 goes with a run that started from acceptable input but could not finish
  // or verify, or hit a term limit; 2 goes with arguments, files or primes that are refused.
  int status;
  const char *out;  // expected standard output, exactly (nullptr: any)
  // Matched as a substring, so an empty string accepts whatever was logged.
  const char *err;  // a fragment of standard error
};

// Writes the content to a new file and returns its path; the caller removes it. The process id in
// the name keeps test processes running side by side apart, and the counter keeps the files of one
// process apart.
std::string temp_file(const std::string &content) {
  static int k = 0;
  std::string path = testing::TempDir() + "si_cli_" + std::to_string(getpid()) +
                     "_" + std::to_string(k++);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before anyone reads it. A std::string is written by its length, so embedded NUL bytes
  // reach the file.
  std::ofstream(path) << content;
  return path;
}

// Builds the inputs that are too long or too odd to write inside a row, then runs every row
// through the same checks: status, exact output, fragment of the log, form of the last error line,
// and no raw control bytes. A new case normally needs only a row.
TEST(Cli, Table) {
  // The bad token stands on the second line, so the message must carry line number 2.
  const std::string bad_file = temp_file("1 2\n3 x\n");
  // Each line is a coefficient and seven exponents. Five variables reach 99999, so each has a
  // bound of 10^5: three of them multiply to 10^15, which fits below p - 1, but four give 10^20,
  // which does not. Hence the two groups of variables the row expects.
  const std::string wide = temp_file(
      "1 0 0 0 0 0 0 0\n1 99999 99999 99999 "
      "99999 99999 0 0\n");
  // The default prime in decimal. Many rows spell the same number out as 4179340454199820289, so
  // changing the default means changing those rows too.
  const std::string p0 = std::to_string(si::kDefaultPrime);
  // The polynomial 5*x1 + p0*x2^3 - 7. Its middle coefficient is 0 modulo the default prime, so a
  // support recovered modulo that prime alone lacks the term, and a second prime or the
  // verification has to reveal it.
  const std::string vanish = temp_file("5 1 0\n" + p0 + " 0 3\n-7 0 0\n");
  const std::string escape = temp_file("1 2\n\x1b[31m 3\n");
  // The explicit length is needed: built from the bare literal, the string would end at the NUL
  // after the 4 and the case would test nothing.
  const std::string nul = temp_file(std::string("1 2\n4\0x 3\n", 11));
  const std::string dir = testing::TempDir();
  // The largest exponent, 2^62 - 1, needs a degree bound of 2^62. That is more than p - 1 for the
  // default prime, about 4.18 * 10^18, but below this prime's 9.19 * 10^18.
  const std::string p63 = "9198602238904238081";  // 2^51 * 5 * 19 * 43 + 1
  std::string sum15000 = "expr:x1";
  for (int j = 2; j <= 15000; j++) sum15000 += "+x" + std::to_string(j);
  const std::string parens =
      "expr:" + std::string(17000, '(') + "x" + std::string(17000, ')');
  // The count is odd on purpose: the signs reduce to a single minus and the result is -x. An even
  // count would give x.
  const std::string minus130001 = "expr:" + std::string(130001, '-') + "x";
  // 7 followed by 1999 zeros, times x, minus the same times y^2: the default
  // finds the primes it needs.
  const std::string big2000 = "expr:7" + std::string(1999, '0') + "*x - 7" +
                              std::string(1999, '0') + "*y^2";
  // Dropping the five characters of "expr:" leaves the expected output, because the expression is
  // already written the way the program prints it, spaces included.
  const std::string big2000_out = big2000.substr(5) + "\n";
  // 150 KB of lines that cancel, and one term that stays.
  std::string cancelling;
  while (cancelling.size() < 150000) cancelling += "+ x*y - y*x\n";
  // Each cancelling line has 12 characters, so the loop stops after 12500 of them. They sum to
  // zero, and the result is the last term alone.
  const std::string expr_file = temp_file(cancelling + "+ 3*x^2*y\n");
  const std::string expr_arg = "expr:@" + expr_file;
  // The log must name the argument with its @ and path, not the 150 KB read from the file.
  const std::string expr_shown = expr_arg + ": 2 variables";
  const std::string bad_expr = temp_file("x + y\n + * z\n");
  const std::string bad_expr_message = "expression file '" + bad_expr +
                                       "', position 10 (line 2, column 4): "
                                       "expected a number, a variable or '('";
  // The repeated plus signs are one binary plus followed by unary ones, so the value is x + y
  // although the text after the prefix is 102 characters long.
  const std::string long_expr = "expr:x" + std::string(100, '+') + "y";
  // The log keeps the five characters of the prefix and 60 of the expression, then puts three
  // dots.
  const std::string long_shown =
      long_expr.substr(0, 5 + 60) + "...: 2 variables";
  // clang-format off
  const Row rows[] = {
    {"default black box", {"-q"}, 0, nullptr, ""},
    {"zero polynomial prints 0", {"expr:x*y - y*x"}, 0, "0\n",
     "0 terms, verified"},
    {"constant", {"expr:(2+3)*7-50"}, 0, "-15\n", "1 terms"},
    {"single term", {"expr:-3*a^2*b^5"}, 0, "-3*a^2*b^5\n", "1 terms"},
    {"digit out of range", {"expr:x^7 + x^3*y", "--degree", "3,0"}, 1, "",
     "a degree bound is too small (3 shifts tried)"},
    {"node collision", {"expr:x^6 + 2*y", "--degree", "5,1", "--primes", "1"},
     1, "", "verification failed"},
    {"node collision, automatic primes", {"expr:x^6 + 2*y", "--degree", "5,1"},
     1, "", "or a degree bound is too small (exponents collide)"},
    {"p - 1 not smooth", {"--prime", "9223372036854775783"}, 2, "",
     "p - 1 has the factor 456065899 with no prime factor below 2^20"},
    {"composite prime", {"--prime", "4179340454199820291"}, 2, "",
     "expected an odd prime below 2^63"},
    // Bounds that multiply past p - 1 take the groups of variables; only a
    // bound past p - 1 on its own is refused.
    {"degree product above p - 1", {"expr:x*y*z*u*v", "--degree", "10000"}, 0,
     "u*v*x*y*z\n", "2 groups of variables"},
    {"degree product above a small p - 1", {"det:generic:3", "--prime", "257"},
     0,
     "x0_0*x1_1*x2_2 - x0_0*x1_2*x2_1 - x0_1*x1_0*x2_2 + x0_1*x1_2*x2_0 + "
     "x0_2*x1_0*x2_1 - x0_2*x1_1*x2_0\n",
     "6 terms, verified"},
    {"one bound above a small p - 1", {"expr:x^300*y", "--prime", "257"}, 2,
     "", "the exponents of x up to 300 (degree bound 301) are not distinct "
     "modulo p - 1 = 256"},
    {"--degree above p - 1", {"expr:x*y", "--degree", "4179340454199820288"},
     2, "", "are not distinct modulo p - 1 = 4179340454199820288"},
    {"coefficient vanishing modulo one prime of two",
     {"terms:" + vanish, "--primes", "2"}, 0, nullptr, "support misses a term"},
    {"coefficient vanishing modulo the only prime",
     {"terms:" + vanish, "--primes", "1"}, 1, "", "verification failed"},
    {"coefficient vanishing modulo the support prime, automatic primes",
     {"terms:" + vanish}, 0, nullptr, "support misses a term"},
    {"coefficient beyond p/2", {"expr:4179340454199820289*x + 1", "--primes",
     "1"}, 1, "", "try --primes 2 or --primes auto"},
    {"coefficient beyond p/2, automatic primes",
     {"expr:4179340454199820289*x + 1"}, 0, "4179340454199820289*x + 1\n",
     "support misses a term"},
    {"--primes auto given", {"expr:-4179340454199820289*x^2*y + 1", "--primes",
     "auto"}, 0, "-4179340454199820289*x^2*y + 1\n", "verified"},
    {"coefficients of 2,000 digits", {big2000}, 0,
     big2000_out.c_str(), "verified at 2 points"},
    {"--primes 0", {"--primes", "0"}, 2, "",
     "--primes: expected auto or a count from 1 to 4096, found 0"},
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
    // Expressions from files; the log shows one line of an expression.
    {"expression file of 150 KB", {expr_arg}, 0, "3*x^2*y\n",
     expr_shown.c_str()},
    {"unreadable expression file", {"expr:@/nonexistent/e"}, 2, "",
     "expression file '/nonexistent/e': cannot be read: No such file"},
    {"expression file is a directory", {"expr:@" + dir}, 2, "",
     "': is a directory"},
    {"malformed expression file", {"expr:@" + bad_expr}, 2, "",
     bad_expr_message.c_str()},
    {"long expression shown on one line", {long_expr}, 0, "x + y\n",
     long_shown.c_str()},
    {"malformed terms file", {"terms:" + bad_file}, 2, "",
     ":2: expected an exponent from 0 to 2^62 - 1, found 'x'"},
    {"missing terms file", {"terms:/nonexistent/f"}, 2, "", "cannot be read"},
    {"bounds multiplying beyond 2^63", {"terms:" + wide}, 0,
     "x1^99999*x2^99999*x3^99999*x4^99999*x5^99999 + 1\n",
     "2 groups of variables"},
    // Columns by name, not by first appearance (y first would swap them).
    {"terms columns in name order", {"expr:y^2 + 3*x", "--format", "terms"},
     0, "3 1 0\n1 0 2\n", "verified"},
    {"json output", {"expr:3*x^2*y-2*z+7", "--format", "json"}, 0,
     "{\"variables\": [\"x\", \"y\", \"z\"], \"terms\": [\n"
     "  {\"exponents\": [2, 1, 0], \"coefficient\": \"3\"},\n"
     "  {\"exponents\": [0, 0, 1], \"coefficient\": \"-2\"},\n"
     "  {\"exponents\": [0, 0, 0], \"coefficient\": \"7\"}\n]}\n",
     "3 terms, verified"},
    {"unknown format", {"--format", "xml"}, 2, "",
     "--format: expected text, terms or json, found 'xml'"},
    {"unknown family", {"det:hankel:3"}, 2, "", "unknown family 'hankel'"},
    {"bad size", {"det:toeplitz:x"}, 2, "", "expected det:FAMILY:N"},
    {"unknown black box", {"poly:x"}, 2, "", "expected expr:"},
    {"unknown option", {"--fast"}, 2, "", "unknown option '--fast'"},
    {"missing value", {"--degree"}, 2, "", "--degree: a value expected"},
    {"bad number", {"--primes", "two"}, 2, "", "--primes: expected a"},
    {"degree count", {"expr:x+y", "--degree", "1,2,3"}, 2, "",
     "--degree gives 3 bounds for 2 variables"},
    {"two black boxes", {"expr:x", "expr:y"}, 2, "", "one black box expected"},
    // Exponents travel in 64 bits, up to 2^62 - 1, from every input.
    {"exponent of 2^32 or more", {"expr:x^99999999999"}, 0,
     "x^99999999999\n", "verified"},
    {"exponent 2^32 beside a constant", {"expr:x^4294967296+1"}, 0,
     "x^4294967296 + 1\n", "verified"},
    {"largest exponent", {"expr:x^4611686018427387903", "--prime", p63}, 0,
     "x^4611686018427387903\n", "verified"},
    {"exponent 2^62 in an expression", {"expr:x^4611686018427387904"}, 2, "",
     "expected an exponent from 0 to 2^62 - 1"},
    {"--degree above the limit", {"expr:x", "--degree", "4611686018427387904"},
     2, "", "--degree: expected bounds from 0 to 2^62 - 1"},
    {"--degree far above the limit", {"expr:x", "--degree",
     "99999999999999999999"}, 2, "", "--degree: expected bounds from 0"},
    {"degree of a product past 2^62",
     {"expr:(x^2)^3000000000000000000*(x^2)^3000000000000000000"}, 2, "",
     "the degree in x may exceed 2^62 - 1"},
    {"degree past 2^62 with --degree given",
     {"expr:(x^2)^3000000000000000000 - (x^2)^3000000000000000000 + y",
      "--degree", "1"}, 0, "y\n", "verified"},
    {"repeated prime", {"expr:x-1", "--prime", p0 + "," + p0}, 2, "",
     "--prime: 4179340454199820289 is given twice"},
    // Input that once exhausted the stack or the memory.
    {"deep parentheses", {parens}, 2, "",
     "parentheses nested more than 1000 deep"},
    {"many unary minus signs", {minus130001}, 0, "-x\n", "verified"},
    // 15000 variables of positive degree are accepted (245 groups); the
    // parse and the bounds stay fast, and --max-terms stops the probes.
    {"sum of 15000 variables", {sum15000, "--max-terms", "100"}, 1, "",
     "more than 100 terms (--max-terms 100)"},
    // The number of terms: an exact count is refused at once, a bound is
    // announced, and --max-terms stops the run.
    {"more terms than the limit", {"det:vandermonde:10"}, 1, "",
     "det:vandermonde:10 has 3628800 terms, more than the limit of 131071"},
    {"term bound announced", {"det:toeplitz:6", "--max-terms", "200"}, 0,
     nullptr, "up to 462 terms possible; the run stops past 200"},
    {"--max-terms stops the run", {"det:toeplitz:6", "--max-terms", "100"}, 1,
     "", "more than 100 terms (--max-terms 100)"},
    {"--max-terms 0", {"--max-terms", "0"}, 2, "",
     "--max-terms: expected a count from 1 to 131071, found 0"},
    {"--max-terms above its limit", {"--max-terms", "131072"}, 2, "",
     "--max-terms: expected a count from 1 to 131071"},
    {"--jobs 0", {"--jobs", "0"}, 2, "",
     "--jobs: expected a count from 1 to 1024, found 0"},
    {"--jobs above its limit", {"--jobs", "1025"}, 2, "",
     "--jobs: expected a count from 1 to 1024, found 1025"},
    {"--jobs far above its limit", {"--jobs", "99999999999999999999"}, 2, "",
     "--jobs: expected a count from 1 to 1024, found 2^63 or more"},
    {"--jobs not a number", {"--jobs", "many"}, 2, "",
     "--jobs: expected a non-negative integer, found 'many'"},
    {"--jobs 3 as --jobs=3", {"det:toeplitz:3", "--jobs=3", "-q"}, 0,
     "x0^3 - 2*x0*x1^2 - x0*x2^2 + 2*x1^2*x2\n", ""},
    // Inputs once accepted silently.
    {"terms file is a directory", {"terms:" + dir}, 2, "", "is a directory"},
    {"empty black box", {""}, 2, "", "empty black box"},
    {"empty --bb", {"--bb="}, 2, "", "empty black box"},
    {"value for a flag", {"--quiet=x"}, 2, "",
     "--quiet: takes no value, found 'x'"},
    {"value for --help", {"--help=1"}, 2, "", "--help: takes no value"},
    {"--verify above its limit", {"--verify", "1000001"}, 2, "",
     "--verify: expected a count from 0 to 1000000, found 1000001"},
    {"--primes above its limit", {"--primes", "4097"}, 2, "",
     "--primes: expected auto or a count from 1 to 4096, found 4097"},
    {"--primes far above its limit", {"--primes", "100000"}, 2, "",
     "--primes: expected auto or a count from 1 to 4096, found 100000"},
    {"no hint past the largest --primes",
     {"expr:2^260000*x + 1", "--primes", "4096", "-q"}, 1, "",
     "half the product of the primes of the largest --primes 4096"},
    {"coefficient beyond every automatic prime", {"expr:2^260000*x + 1"}, 1,
     "", "half the product of the primes (4096 primes, the most a run uses)"},
    {"largest seed", {"expr:x", "--seed", "18446744073709551615"}, 0, "x\n",
     "verified"},
    {"seed beyond 2^64", {"expr:x", "--seed", "18446744073709551616"}, 2, "",
     "--seed: expected an integer from 0 to 2^64 - 1"},
    // User bytes in messages are escaped.
    {"escape sequence in a terms file", {"terms:" + escape}, 2, "",
     "found '\\x1b[31m'"},
    {"NUL in a terms file", {"terms:" + nul}, 2, "",
     "expected an integer coefficient, found '4\\x00x'"},
    {"control byte in an expression", {"expr:x\x07"}, 2, "",
     "found '\\x07'"},
  };
  // clang-format on
  for (const Row &r : rows) {
    // New streams for each row, so that no check can be satisfied by the log of an earlier one.
    std::ostringstream out, err;
    int status = si::run_cli(r.args, out, err, false);
    // A mismatch is recorded without leaving the loop, so one run reports every failing row, and
    // the temporary files are still removed.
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
      // The search starts at the last character but one, to skip the line break that ends the log.
      // For "a\nb\n" it starts at index 2, finds the break at 1, and the last line is "b\n". An
      // empty log wraps the index around, finds nothing and fails the prefix comparison below.
      size_t last = e.rfind('\n', e.size() - 2);
      std::string line = e.substr(last == std::string::npos ? 0 : last + 1);
      // The prefix has exactly 14 characters; the length must follow if the program's name
      // changes.
      EXPECT_EQ(line.compare(0, 14, "sparseinterp: "), 0) << r.name;
    }
    // Applies to successful rows too. Tabs, carriage returns and escape bytes fail, so progress
    // must not be rewritten in place here. The cast keeps bytes from 0x80 up from counting as
    // negative where char is signed.
    for (char c : err.str())
      EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20)
          << r.name << ": raw control byte on standard error";
  }
  // The directory is left out of the list because it is the shared temporary directory, not one
  // made here.
  for (auto &f : {bad_file, wide, vanish, escape, nul, expr_file, bad_expr})
    std::remove(f.c_str());
}

// The shift and the random points come from --seed; the result does not.
TEST(Cli, ResultDoesNotDependOnTheSeed) {
  // Output of the first seed, the reference for the others.
  std::string first;
  for (const char *seed : {"1", "2", "77777"}) {
    std::ostringstream out, err;
    // Stops at a failed run, since its output would be no basis for comparison.
    ASSERT_EQ(si::run_cli({"det:circulant:5", "--seed", seed}, out, err, false),
              0);
    // Shows that the run logged a shift, the step that draws on the seed.
    EXPECT_NE(err.str().find("shift"), std::string::npos);
    if (first.empty()) first = out.str();
    EXPECT_EQ(out.str(), first) << "seed " << seed;
  }
}

}  // namespace

// The log on standard error: on a terminal the progress lines rewrite one
// line, cut so that they never wrap, and the next step line ends it first;
// elsewhere each is a line of its own.
TEST(Cli, ProgressLinesInPlaceOnlyOnATerminal) {
  using si::program::ErrLog;
  // Longer than the 79 characters kept on a terminal, so the cut shows there and its absence shows
  // elsewhere.
  const std::string long_line(100, 'p');
  for (bool terminal : {true, false}) {
    std::ostringstream err;
    // A new log for each mode, so no unfinished progress line carries over.
    ErrLog log{err, terminal};
    ErrLog::progress(&log, "probes 10");
    ErrLog::progress(&log, long_line.c_str());
    ErrLog::line(&log, "  roots");
    // A second step line right after the first shows that the extra line break comes only once,
    // when a progress line is still open.
    ErrLog::line(&log, "  logarithms");
    // On a terminal each progress text starts with a carriage return and ends with the sequence
    // that erases the rest of the line, which removes what a longer earlier text left behind. No
    // line break follows until the first step line supplies it.
    const std::string want =
        terminal ? "\rprobes 10\x1b[K\r" + long_line.substr(0, 79) +
                       "\x1b[K\n  roots\n  logarithms\n"
                 : "probes 10\n" + long_line + "\n  roots\n  logarithms\n";
    EXPECT_EQ(err.str(), want) << "terminal " << terminal;
  }
}
