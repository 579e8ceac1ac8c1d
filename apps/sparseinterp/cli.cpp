// Argument parsing and the top-level run of sparseinterp.
#include "cli.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "error.h"
#include "pipeline.h"

namespace si {

namespace {

const char kUsage[] =
    "usage: sparseinterp [--bb] BLACKBOX [options]\n"
    "Recovers a sparse polynomial with integer coefficients from a black box\n"
    "(Ben-Or/Tiwari with a Kronecker substitution modulo a prime).\n"
    "\n"
    "black boxes (default det:toeplitz:6):\n"
    "  expr:\"...\"          polynomial expression: names, integers, + - * ^ ( "
    ")\n"
    "  det:FAMILY:N        determinant of an N x N symbolic matrix, FAMILY "
    "one\n"
    "                      of toeplitz (symmetric), circulant, generic,\n"
    "                      vandermonde\n"
    "  terms:FILE          lines \"coefficient exponent...\", variables "
    "x1..xn\n"
    "options:\n"
    "  --degree D[,D2...]  maximum exponent of every (or of each) variable,\n"
    "                      instead of the black box's own bounds\n"
    "  --prime P[,P2...]   primes below 2^63; the first, with p - 1 free of\n"
    "                      prime factors >= 2^20, recovers the support\n"
    "                      (default 4179340454199820289 = 29*2^57 + 1)\n"
    "  --primes K          coefficients modulo K primes, joined by Chinese\n"
    "                      remaindering, for coefficients beyond p/2 (default "
    "1)\n"
    "  --verify K          check at K random points against the black box,\n"
    "                      modulo a prime not used otherwise (default 2)\n"
    "  --seed S            seed of the shift and the random points\n"
    "  --format text|terms output as 3*x^2*y - 2*z, or as a terms file\n"
    "  --quiet             no step lines on standard error\n"
    "The polynomial goes to standard output, the steps to standard error.\n"
    "Exit status: 0 verified, 1 interpolation failed, 2 bad input.\n";

bool parse_i64(const std::string &s, int64_t *v) {
  if (s.empty() || s[0] == '-' || s[0] == '+' || s[0] == ' ') return false;
  errno = 0;
  char *end = nullptr;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end) return false;
  *v = x;
  return true;
}

std::vector<int64_t> parse_list(const std::string &opt, const std::string &s) {
  std::vector<int64_t> v;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    std::string item = s.substr(start, comma - start);
    int64_t x;
    if (!parse_i64(item, &x))
      throw input_error(opt + ": expected a non-negative integer, found '" +
                        item + "'");
    v.push_back(x);
    if (comma == std::string::npos) return v;
    start = comma + 1;
  }
}

int64_t parse_count(const std::string &opt, const std::string &s) {
  std::vector<int64_t> v = parse_list(opt, s);
  if (v.size() != 1) throw input_error(opt + ": expected one number");
  return v[0];
}

}  // namespace

int run_cli(const std::vector<std::string> &args, std::ostream &out,
            std::ostream &err, int progress_fd) {
  try {
    Options opt;
    opt.progress_fd = progress_fd;
    opt.log = &err;
    std::string bb, format = "text";
    for (size_t i = 0; i < args.size(); i++) {
      std::string a = args[i], val;
      bool has_val = false;
      size_t eq = a.find('=');
      if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
        val = a.substr(eq + 1);
        a = a.substr(0, eq);
        has_val = true;
      }
      auto value = [&]() -> std::string {
        if (has_val) return val;
        if (i + 1 >= args.size()) throw input_error(a + ": a value expected");
        return args[++i];
      };
      if (a == "-h" || a == "--help") {
        out << kUsage;
        return 0;
      } else if (a == "--bb") {
        bb = value();
      } else if (a == "--degree") {
        opt.degree = parse_list(a, value());
      } else if (a == "--prime") {
        opt.primes = parse_list(a, value());
      } else if (a == "--primes") {
        opt.nprimes = (int)std::min<int64_t>(parse_count(a, value()), 1000);
      } else if (a == "--verify") {
        opt.verify = (int)std::min<int64_t>(parse_count(a, value()), 1000000);
      } else if (a == "--seed") {
        opt.seed = (uint64_t)parse_count(a, value());
      } else if (a == "--format") {
        format = value();
        if (format != "text" && format != "terms")
          throw input_error("--format: expected text or terms");
      } else if (a == "-q" || a == "--quiet") {
        opt.log = nullptr;
      } else if (!a.empty() && a[0] == '-') {
        throw input_error("unknown option '" + a + "' (see --help)");
      } else if (bb.empty()) {
        bb = a;
      } else {
        throw input_error("one black box expected, found '" + bb + "' and '" +
                          a + "'");
      }
    }
    if (!opt.log) opt.progress_fd = -1;  // --quiet silences the root finder
    if (bb.empty()) bb = kDefaultBlackBox;
    std::unique_ptr<BlackBox> box = make_blackbox(bb);
    if ((int)opt.primes.size() > opt.nprimes)
      opt.nprimes = (int)opt.primes.size();
    Result r = interpolate(*box, opt);
    if (format == "terms")
      out << format_terms(r.poly);
    else
      out << format_text(r.poly) << "\n";
    out.flush();
    if (opt.log) {
      *opt.log << "sparseinterp: " << r.poly.terms.size() << " terms";
      if (opt.verify > 0)
        *opt.log << ", verified at " << opt.verify << " points";
      else
        *opt.log << ", not verified (--verify 0)";
      *opt.log << "\n";
    }
    return 0;
  } catch (const Error &e) {
    err << "sparseinterp: " << e.what() << "\n";
    return e.status();
  } catch (const std::bad_alloc &) {
    err << "sparseinterp: out of memory\n";
    return kExitFailure;
  }
}

}  // namespace si
