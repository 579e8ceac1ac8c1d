// Argument parsing and the top-level run of sparseinterp: the program reads
// its command line into the options of the interpolation library
// (zpoly64/interp.h), runs it and writes the result from its accessors.
#include "cli.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "option_text.h"
#include "output.h"

namespace si {
namespace program {

namespace {

// Turns an argument list into one interpolation run and an exit status. run_cli drives it:
// parse_invocation fills an Invocation, fill points a zpi_options at that object's own vectors,
// OpenBox and RunResult hold the library's objects, and write_result prints the outcome. Because
// the options only borrow, the Invocation has to stay in place until the run is over. Argument and
// write errors are thrown and caught in run_cli, while library failures come back as statuses that
// exit_status maps. Log text shares one ErrLog, whose open flag remembers an unfinished progress
// line that must be ended before other text.
const char kUsage[] =
    "usage: sparseinterp [--bb] BLACKBOX [options]\n"
    "Recovers a sparse polynomial with integer coefficients from a black box\n"
    "(Ben-Or/Tiwari modulo a prime: a Kronecker substitution, or, when the\n"
    "degree bounds multiply past p - 1, one probe sequence at a random point\n"
    "and one more per group of variables whose bounds fit p - 1).\n"
    "\n"
    "black boxes (default det:toeplitz:6):\n"
    "  expr:\"...\"          polynomial expression: names, integers, + - * ^ "
    "( ),\n"
    "                      exponents 0 to 2^62 - 1, parentheses nested at "
    "most\n"
    "                      1000 deep; variables ordered by name, digit runs "
    "as\n"
    "                      numbers (x2 before x10)\n"
    "  expr:@FILE          the expression read from FILE\n"
    "  det:FAMILY:N        determinant of an N x N symbolic matrix, N from 1 "
    "to\n"
    "                      64, FAMILY one of toeplitz (symmetric), "
    "circulant,\n"
    "                      generic, vandermonde\n"
    "  terms:FILE          lines \"coefficient exponent...\", variables "
    "x1..xn,\n"
    "                      exponents 0 to 2^62 - 1\n"
    "  cmd:PROGRAM ARGS    your own program, started without a shell, with "
    "every\n"
    "                      argument after it; needs --vars and --degree; its\n"
    "                      protocol is in apps/sparseinterp/README.md\n"
    "options:\n"
    "  --degree D[,D2...]  maximum exponent of every (or of each) variable,\n"
    "                      0 to 2^62 - 1 and below p - 1, instead of the "
    "black\n"
    "                      box's own bounds\n"
    "  --prime P[,P2...]   up to 4096 distinct primes below 2^63; the first,\n"
    "                      with p - 1 free of prime factors >= 2^20, "
    "recovers\n"
    "                      the support (default 4179340454199820289 =\n"
    "                      29*2^57 + 1)\n"
    "  --primes auto|K     coefficients modulo further primes, joined by\n"
    "                      Chinese remaindering: auto (the default) adds "
    "primes\n"
    "                      until every coefficient stays the same with one "
    "more\n"
    "                      and the check passes, for coefficients of any "
    "size;\n"
    "                      K (1 to 4096) uses exactly K primes\n"
    "  --verify K          check at K random points (0 to 1000000, default "
    "2)\n"
    "                      against the black box, modulo a prime not used\n"
    "                      otherwise\n"
    "  --max-terms T       stop when the polynomial has more than T terms\n"
    "                      (1 to 131071, the default)\n"
    "  --seed S            seed of the shift and the random points (0 to\n"
    "                      2^64 - 1)\n"
    "  --vars N|A,B,...    the variables of a cmd: box: x1..xN (N from 1 "
    "to\n"
    "                      4096), or the names A, B, ... (identifiers)\n"
    "  --box-timeout S     seconds a cmd: box may stay silent before it is\n"
    "                      killed (positive, at most 1000000, default 60)\n"
    "  --jobs N            threads for the probes and the check (1 to 1024,\n"
    "                      default the processors this process may run on);\n"
    "                      the result does not depend on it; with more than\n"
    "                      one, step times are wall time.  Under mpirun,\n"
    "                      rank 0 runs the steps and every rank probes with\n"
    "                      N threads of its own\n"
    "  --format text|terms|json\n"
    "                      output as 3*x^2*y - 2*z, as a terms file (the\n"
    "                      exponents in the order of the variables), or as\n"
    "                      {\"variables\": [...], \"terms\": [{\"exponents\": "
    "[...],\n"
    "                      \"coefficient\": \"decimal\"}, ...]}\n"
    "  --quiet, -q         no step or progress lines on standard error\n"
    "  --help, -h          this text\n"
    "The polynomial goes to standard output; the steps, progress lines of\n"
    "long steps (at most one a second, one line rewritten in place on a\n"
    "terminal) and any reason for failure to standard error.\n"
    "Exit status: 0 verified, 1 interpolation failed, a cmd: box failed\n"
    "while running or the result could not be written, 2 bad arguments or\n"
    "input, or a cmd: program that cannot be started.\n";

// A decimal number without sign or spaces; *big is set when it is 2^64 or
// more (then *v is UINT64_MAX).
bool parse_u64(const std::string &s, uint64_t *v, bool *big = nullptr) {
  // Without this test an empty item, as in "3,,5" or after a trailing comma, would pass the loop
  // and count as 0.
  if (s.empty()) return false;
  uint64_t x = 0;
  bool over = false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = (uint64_t)(c - '0');
    // Tests for overflow before multiplying. With x = 1844674407370955161 a digit 5 still fits,
    // giving 2^64 - 1, but for a digit 6 the bound drops to 1844674407370955160 and over is set.
    // The loop goes on after that, so a later non-digit is still refused.
    if (x > (UINT64_MAX - digit) / 10) over = true;
    x = over ? UINT64_MAX : x * 10 + digit;
  }
  // A caller that passes no big gets an overflow as a plain failure, with *v left untouched.
  if (over && !big) return false;
  if (big) *big = over;
  *v = x;
  return true;
}

// Numbers of 2^63 or more are kept as INT64_MAX: the range checks refuse
// them with the option's own limits.
std::vector<int64_t> parse_list(const std::string &opt, const std::string &s) {
  std::vector<int64_t> v;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    // For the last item comma is npos, so the length is huge and substr cuts it at the end of the
    // text.
    std::string item = s.substr(start, comma - start);
    uint64_t x;
    bool big;
    if (!parse_u64(item, &x, &big))
      throw input_error(opt + ": expected a non-negative integer, found '" +
                        item + "'");
    // The minimum is taken while the value is still unsigned; casting 2^63 directly would give a
    // negative number.
    v.push_back((int64_t)std::min<uint64_t>(x, INT64_MAX));
    if (comma == std::string::npos) return v;
    start = comma + 1;
  }
}

// Goes through parse_list, so "4,5" is refused for its count and "4x" for its digits. The range is
// left to the caller.
int64_t parse_count(const std::string &opt, const std::string &s) {
  std::vector<int64_t> v = parse_list(opt, s);
  if (v.size() != 1) throw input_error(opt + ": expected one number");
  return v[0];
}

// Writes what is left in `out` and throws when any write to it failed.
void finish(std::ostream &out) {
  // Cleared so that an old errno cannot be reported as the cause of this failure. If it is still 0
  // after a failed flush, the message names no cause.
  errno = 0;
  out.flush();
  if (!out) {
    const int e = errno;
    throw failure(std::string("cannot write to standard output") +
                  (e ? std::string(": ") + std::strerror(e) : std::string()));
  }
}

}  // namespace

int default_jobs() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 0;
  // The call fails when the kernel's processor mask is larger than cpu_set_t. The count then comes
  // from hardware_concurrency, which may itself be 0, and the final max turns that into 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = (int)std::thread::hardware_concurrency();
  return std::max(1, std::min(n, kMaxJobs));
}

// Reads the arguments once from left to right. A repeated option replaces its earlier value, but a
// second black box is an error. Only --primes and --jobs have their ranges checked here; the
// numbers of --degree, --prime, --verify and --max-terms are passed on by fill as parsed.
Invocation parse_invocation(const std::vector<std::string> &args) {
  Invocation inv;
  inv.jobs = default_jobs();
  std::string &bb = inv.bb, &format = inv.format;
  bool have_bb = false;
  // Everything after a cmd:PROGRAM argument is the program's own.
  auto take_box = [&](const std::string &text, size_t at) {
    bb = text;
    have_bb = true;
    // The return value tells the main loop whether to stop. For "--vars 2 cmd:./f -q" the command
    // becomes "./f" with the argument "-q", which does not set quiet. cmd_argv gets at least one
    // element here, so an empty cmd_argv means another kind of box.
    if (bb.compare(0, 4, "cmd:") != 0) return false;
    inv.cmd_argv.assign(1, bb.substr(4));
    inv.cmd_argv.insert(inv.cmd_argv.end(), args.begin() + (long)at + 1,
                        args.end());
    return true;
  };
  for (size_t i = 0; i < args.size(); i++) {
    std::string a = args[i], val;
    bool has_val = false;
    size_t eq = a.find('=');
    // Only arguments that start with "--" are split, and only at the first '=', so a black box
    // text containing '=' stays whole and "--bb=a=b" has the value "a=b".
    if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      val = a.substr(eq + 1);
      a = a.substr(0, eq);
      has_val = true;
    }
    // Without an attached value this consumes the next argument, even one that starts with "--",
    // and moves i, so an option may call it only once. "--seed=" has an empty attached value and
    // does not reach for the next argument.
    auto value = [&]() -> std::string {
      if (has_val) return val;
      if (i + 1 >= args.size()) throw input_error(a + ": a value expected");
      return args[++i];
    };
    auto flag = [&]() {
      if (has_val)
        throw input_error(a + ": takes no value, found '" + val + "'");
    };
    if (a == "-h" || a == "--help") {
      flag();
      inv.help = true;
      // Returns at once: later arguments are not looked at and the checks after the loop are
      // skipped, but a bad argument before --help has already thrown.
      return inv;
    } else if (a == "--bb") {
      if (have_bb)
        throw input_error("one black box expected, found '" + bb + "' and '" +
                          value() + "'");
      // C++ does not fix the order in which call arguments are evaluated, and take_box needs i to
      // be the index of the box text. In "--bb cmd:./f a" i goes from 0 to 1, so the program's
      // arguments are copied from index 2.
      const std::string text = value();  // first: it may advance i
      if (take_box(text, i)) break;
    } else if (a == "--vars") {
      inv.names = parse_vars(value());
      inv.have_vars = true;
    } else if (a == "--box-timeout") {
      inv.box_timeout = parse_box_timeout(value());
      inv.have_timeout = true;
    } else if (a == "--degree") {
      inv.degree = parse_list(a, value());
    } else if (a == "--prime") {
      inv.primes = parse_list(a, value());
    } else if (a == "--primes") {
      const std::string v = value();
      // 0 stands for auto in nprimes, so a typed 0 has to be refused by the check below, which is
      // skipped only for the word auto.
      inv.nprimes = v == "auto" ? 0 : parse_count(a, v);
      if (v != "auto" && (inv.nprimes < 1 || inv.nprimes > kMaxPrimes))
        throw input_error("--primes: expected auto or a count from 1 to " +
                          std::to_string(kMaxPrimes) + ", found " +
                          (inv.nprimes == INT64_MAX
                               ? std::string("2^63 or more")
                               : std::to_string(inv.nprimes)));
    } else if (a == "--verify") {
      inv.verify = parse_count(a, value());
    } else if (a == "--max-terms") {
      inv.max_terms = parse_count(a, value());
    } else if (a == "--jobs") {
      // Kept in 64 bits until the range check has passed, so the cast to int below cannot lose
      // digits.
      const int64_t j = parse_count(a, value());
      if (j < 1 || j > kMaxJobs)
        throw input_error(
            "--jobs: expected a count from 1 to " + std::to_string(kMaxJobs) +
            ", found " +
            (j == INT64_MAX ? std::string("2^63 or more") : std::to_string(j)));
      inv.jobs = (int)j;
    } else if (a == "--seed") {
      std::string v = value();
      // Uses parse_u64 directly because parse_count would cap a seed at 2^63 - 1. With no big
      // argument, 2^64 and above are refused instead of being capped.
      if (!parse_u64(v, &inv.seed))
        throw input_error(
            "--seed: expected an integer from 0 to 2^64 - 1, "
            "found '" +
            v + "'");
    } else if (a == "--format") {
      format = value();
      if (format != "text" && format != "terms" && format != "json")
        throw input_error("--format: expected text, terms or json, found '" +
                          format + "'");
    } else if (a == "-q" || a == "--quiet") {
      flag();
      inv.quiet = true;
    } else if (!a.empty() && a[0] == '-') {
      // An empty argument is not caught here; it goes on to the branches below and counts as a
      // black box.
      throw input_error("unknown option '" + a + "' (see --help)");
    } else if (!have_bb) {
      if (take_box(a, i)) break;
    } else {
      throw input_error("one black box expected, found '" + bb + "' and '" + a +
                        "'");
    }
  }
  // These checks wait for the end of the loop because options may come in any order before the
  // box. A --vars placed after cmd:PROGRAM belongs to the program, so it does not satisfy them.
  if (!inv.cmd_argv.empty()) {
    if (!inv.have_vars)
      throw input_error(inv.bb +
                        ": --vars is required (the variables sent to the "
                        "program)");
    if (inv.degree.empty())
      throw input_error(inv.bb +
                        ": --degree is required (the program's degrees are "
                        "unknown)");
  } else if (inv.have_vars || inv.have_timeout) {
    throw input_error(std::string(inv.have_vars ? "--vars" : "--box-timeout") +
                      ": only for a cmd: black box");
  }
  return inv;
}

void Invocation::fill(zpi_options *opt, ErrLog *log) const {
  // Comes first, since the fields not assigned below keep the library's defaults.
  zpi_options_init(opt);
  // One number is a bound shared by every variable, while two or more go in as an array with one
  // entry each. With no --degree neither form is set.
  if (degree.size() == 1) {
    opt->degree = degree[0];
  } else if (!degree.empty()) {
    opt->degrees = degree.data();
    opt->ndegrees = (int64_t)degree.size();
  }
  opt->primes = nprimes;
  opt->prime_list = primes.empty() ? nullptr : primes.data();
  opt->nprime_list = (int64_t)primes.size();
  opt->verify = verify;
  opt->seed = seed;
  opt->jobs = jobs;
  opt->max_terms = max_terms;
  // With a null log, as under --quiet, the callbacks stay as zpi_options_init left them.
  if (log) {
    opt->log = ErrLog::line;
    opt->progress = ErrLog::progress;
    opt->log_ctx = log;
  }
  if (!cmd_argv.empty()) {
    opt->nvars = (int)names.size();
    // The options keep only the address of this pointer array, so it is a member; a local one
    // would be gone when fill returns. It is rebuilt on each call, so filling twice does not
    // double the names.
    name_ptrs.clear();
    for (const std::string &n : names) name_ptrs.push_back(n.c_str());
    opt->names = name_ptrs.data();
    opt->box_timeout = box_timeout;
  }
}

// Does not report a failed opening itself; the caller has to look at zpi_box_status before running
// the box.
OpenBox::OpenBox(const Invocation &inv, const zpi_options &opt) {
  if (inv.cmd_argv.empty()) {
    b_ = zpi_box_open(inv.bb.c_str(), &opt);
    return;
  }
  std::vector<const char *> argv;
  for (const std::string &a : inv.cmd_argv) argv.push_back(a.c_str());
  // The null pointer marks the end of the list, as in exec. The array lives only until the
  // constructor returns, while the strings belong to inv.
  argv.push_back(nullptr);
  b_ = zpi_box_command(argv.data(), &opt);
}

// Any status other than success and bad input counts as a failure, including one the library may
// add later.
int exit_status(int zpi_status) {
  return zpi_status == ZPI_OK          ? 0
         : zpi_status == ZPI_BAD_INPUT ? kExitUsage
                                       : kExitFailure;
}

void ErrLog::line(void *ctx, const char *text) {
  ErrLog &l = *static_cast<ErrLog *>(ctx);
  // Ends a progress line still open on the terminal, so that the step does not continue on it.
  l.end_line();
  l.err << text << "\n";
  l.err.flush();
}

void ErrLog::progress(void *ctx, const char *text) {
  ErrLog &l = *static_cast<ErrLog *>(ctx);
  std::string s = text;
  if (!l.in_place) {
    l.err << s << "\n";
  } else {
    // One line rewritten in place, never long enough to wrap.
    if (s.size() > kInPlaceWidth) s.resize(kInPlaceWidth);
    // The carriage return goes back to the first column and the escape sequence erases what is
    // left of a longer earlier text. No newline is written, so open is set for end_line to supply
    // it later.
    l.err << ("\r" + s + "\x1b[K");
    l.open = true;
  }
  l.err.flush();
}

// Does nothing unless a progress line is open, so callers can use it freely before other text,
// including when err is not a terminal.
void ErrLog::end_line() {
  if (!open) return;
  err << "\n";
  open = false;
}

void write_usage(std::ostream &out) {
  out << kUsage;
  finish(out);
}

void write_result(const Invocation &inv, const zpi_result *r, std::ostream &out,
                  ErrLog *log) {
  // parse_invocation has admitted only three formats, so the last branch is text, the one format
  // that gets its newline here.
  if (inv.format == "terms")
    out << format_terms(r);
  else if (inv.format == "json")
    out << format_json(r);
  else
    out << format_text(r) << "\n";
  // Runs before the summary: if the polynomial could not be written, this throws and no line
  // claims a verified result.
  finish(out);
  if (log) {
    log->end_line();
    log->err << "sparseinterp: " << zpi_nterms(r) << " terms";
    if (inv.verify > 0)
      log->err << ", verified at " << inv.verify << " points";
    else
      log->err << ", not verified (--verify 0)";
    log->err << "\n";
  }
}

int report_error(int status, const std::string &message, std::ostream &err) {
  // The message may quote the user's own arguments, so it passes through printable first.
  err << "sparseinterp: " << printable(message) << "\n";
  return status;
}

}  // namespace program

int run_cli(const std::vector<std::string> &args, std::ostream &out,
            std::ostream &err, bool err_is_terminal) {
  using namespace program;
  // Declared outside the try block so that the handlers can still end an open progress line.
  ErrLog log{err, err_is_terminal};
  try {
    // Declared before opt, box and r because opt points into it. Destruction runs in reverse
    // order: the result is freed first, then the box, then the strings they were given.
    Invocation inv = parse_invocation(args);
    if (inv.help) {
      write_usage(out);
      return 0;
    }
    zpi_options opt;
    inv.fill(&opt, inv.quiet ? nullptr : &log);
    OpenBox box(inv, opt);
    if (zpi_box_status(box.get()) != ZPI_OK)
      return report_error(exit_status(zpi_box_status(box.get())),
                          zpi_box_message(box.get()), err);
    RunResult r(zpi_run(box.get(), &opt));
    // The run may have left a progress line open; it is ended before either an error or the
    // polynomial is written.
    log.end_line();
    if (zpi_status(r.get()) != ZPI_OK)
      return report_error(exit_status(zpi_status(r.get())),
                          zpi_message(r.get()), err);
    write_result(inv, r.get(), out, inv.quiet ? nullptr : &log);
    return 0;
  } catch (const Error &e) {
    log.end_line();
    return report_error(e.status(), e.message(), err);
  } catch (const std::bad_alloc &) {
    log.end_line();
    // Written as a plain literal, since report_error works on std::string and could need memory
    // again.
    err << "sparseinterp: out of memory\n";
    return kExitFailure;
  }
}

}  // namespace si
