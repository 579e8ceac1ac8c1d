// The pieces under the pipeline: residue arithmetic, primes and logarithms,
// the Kronecker map, the expression parser, terms files, the text form,
// message escaping and progress lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "blackbox.h"
#include "error.h"
#include "pipeline.h"
#include "power_sums.h"
#include "primes.h"
#include "rng.h"
#include "si_test_util.h"
#include "stdout_redirect.h"
#ifdef ZP_HAVE_FLINT
#include <flint/ulong_extras.h>
#endif

using namespace si;

namespace {

const int64_t kPrimes[] = {3,
                           101,
                           65537,
                           zptest::P32,
                           zptest::P50,
                           kDefaultPrime,
                           sitest::kP63Smooth,
                           zptest::P63};

TEST(Mod, ProductsMatchWideReference) {
  zptest::Rng rng(11);
  for (int64_t p : kPrimes) {
    Mod M(p);
    for (int i = 0; i < 20000; i++) {
      int64_t a = rng.residue(p), b = rng.residue(p);
      int64_t want = (int64_t)((u128)(uint64_t)a * (uint64_t)b % (uint64_t)p);
      ASSERT_EQ(M.mul(a, b), want) << "p=" << p << " a=" << a << " b=" << b;
      ASSERT_EQ(M.mul_shoup(a, b, M.shoup_pre(b)), want) << "p=" << p;
    }
    EXPECT_EQ(M.pow(p - 1, 2), 1);
    EXPECT_EQ(M.mul(M.inv(p - 2), p - 2), 1);
  }
}

TEST(Primes, KnownPrimesAndComposites) {
  struct {
    const char *name;
    int64_t n;
    bool prime;
  } rows[] = {
      {"one", 1, false},
      {"two", 2, true},
      {"Carmichael 561", 561, false},
      {"strong pseudoprime to 2, 3, 5, 7", INT64_C(3215031751), false},
      {"2^31-1 squared", INT64_C(4611686014132420609), false},
      {"default prime", kDefaultPrime, true},
      {"default prime + 2", kDefaultPrime + 2, false},
      {"2^63-25", zptest::P63, true},
      {"2^61-1", INT64_C(2305843009213693951), true},
  };
  for (auto &r : rows) EXPECT_EQ(is_prime(r.n), r.prime) << r.name;
#ifdef ZP_HAVE_FLINT
  zptest::Rng rng(12);
  for (int i = 0; i < 20000; i++) {
    int64_t n = (int64_t)(rng.next() >> (1 + rng.below(62))) | 1;
    ASSERT_EQ(is_prime(n), n_is_prime((mp_limb_t)n) != 0) << n;
  }
#endif
}

TEST(Primes, SmoothFactorsAndPrimitiveRoots) {
  std::vector<PrimeFactor> f;
  int64_t rest;
  ASSERT_TRUE(factor_smooth(kDefaultPrime - 1, kSmoothBound, &f, &rest));
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].q, 2);
  EXPECT_EQ(f[0].e, 57);
  EXPECT_EQ(f[1].q, 29);
  EXPECT_EQ(primitive_root(Mod(kDefaultPrime), f), 3);
  // 2^63 - 25: p - 1 = 2 * 3^4 * 17 * 23 * 319279 * 456065899.
  EXPECT_FALSE(factor_smooth(zptest::P63 - 1, kSmoothBound, &f, &rest));
  EXPECT_EQ(rest, INT64_C(456065899));
  // Every prime of the multi-prime list qualifies.
  ASSERT_GE(smooth_primes().size(), 64u);
  for (int64_t q : smooth_primes()) {
    ASSERT_TRUE(is_prime(q));
    ASSERT_TRUE(factor_smooth(q - 1, kSmoothBound, &f, &rest)) << q;
  }
}

// log(g^x) = x for random x, at primes that drive each path: one digit
// chunk, many chunks of 2 and of 3 (q^w <= 2^16), factors above 2^16
// (baby-step giant-step), a Mersenne prime with twelve prime factors.
TEST(DiscreteLog, RecoversRandomExponents) {
  const int64_t primes[] = {101,
                            65537,
                            kDefaultPrime,
                            sitest::kP63Smooth,
                            INT64_C(1300820172573992383),  // 2 * 3^35 * 13
                            INT64_C(1146982911679889),     // 2^4*131*524369*...
                            INT64_C(2305843009213693951)};
  zptest::Rng rng(13);
  for (int64_t p : primes) {
    PrimeContext ctx(p);
    for (int i = 0; i < 300; i++) {
      int64_t x = (int64_t)rng.below((uint64_t)(p - 1));
      const int64_t edges[3] = {0, 1, p - 2};
      if (i < 3) x = edges[i];
      ASSERT_EQ(ctx.dlog.log(ctx.P.pow(ctx.omega, (uint64_t)x)), x)
          << "p=" << p << " x=" << x;
    }
  }
}

TEST(PrimeContext, RejectsBadPrimes) {
  EXPECT_THROW(PrimeContext(kDefaultPrime + 2), Error);  // composite
  EXPECT_THROW(PrimeContext(2), Error);
  EXPECT_THROW(PrimeContext{zptest::P63}, Error);  // p - 1 not smooth
}

TEST(Kronecker, DigitsRoundTripAndRangeIsChecked) {
  Kronecker kr({3, 5, 7});
  EXPECT_EQ(kr.range, 105);
  EXPECT_EQ(kr.E, (std::vector<int64_t>{1, 3, 15}));
  Exponent e[3];
  for (int64_t K = 0; K < 105; K++) {
    ASSERT_TRUE(kr.decode(K, e));
    EXPECT_EQ(e[0] + 3 * e[1] + 15 * e[2], (Exponent)K);
    EXPECT_LT(e[0], 3u);
    EXPECT_LT(e[1], 5u);
  }
  EXPECT_FALSE(kr.decode(105, e));
  EXPECT_EQ(Kronecker({INT64_C(1) << 40, INT64_C(1) << 40}).range, INT64_MAX);
}

int64_t eval_expr(const std::string &text, std::vector<int64_t> x,
                  int64_t p = 101) {
  auto box = make_expr_box(text);
  return box->evaluator(Mod(p))->eval(x.data());
}

TEST(Expression, EvaluatesWithPrecedence) {
  struct {
    const char *text;
    std::vector<int64_t> x;
    int64_t want;  // modulo 101
  } rows[] = {
      {"1+2*3", {}, 7},
      {"-x^2", {3}, 101 - 9},
      {"2*-x + y", {5, 1}, 101 - 9},
      {"(x+y)^3", {2, 3}, 125 % 101},
      {"x - y - z", {10, 3, 2}, 5},
      {"x^0 + 0^0", {0}, 2},
      {" ( a_1 * b2 ) ^ 2 ", {3, 4}, 144 % 101},
      {"123456789012345678901234567890", {}, 0},  // reduced mod p below
  };
  for (auto &r : rows) {
    int64_t want = r.want;
    if (std::string(r.text).size() > 20) {
      Big c;
      c.parse(r.text);
      want = c.mod(101);
    }
    EXPECT_EQ(eval_expr(r.text, r.x), want) << r.text;
  }
  auto box = make_expr_box("(1+x+y^2)^3 * z - y");
  EXPECT_EQ(box->names(), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(box->degree_bounds(), (std::vector<int64_t>{4, 7, 2}));
}

TEST(Expression, MalformedInputNamesPositionAndExpectation) {
  struct {
    const char *text, *message;
  } rows[] = {
      {"", "position 1: expected an expression, found the end"},
      {"x +",
       "position 4: expected a number, a variable or '(', found the end"},
      {"(x+y", "position 5: expected ')', found the end"},
      {"x y",
       "position 3: expected an operator or the end of the expression, "
       "found 'y'"},
      {"x^y", "position 3: expected a non-negative integer exponent after '^'"},
      {"x^-1", "position 3: expected a non-negative integer exponent"},
      {"2x", "position 2: expected an operator"},
      {"x*/y", "position 3: expected a number, a variable or '(', found '/'"},
      {"x^99999999999999999999",
       "position 3: expected an exponent from 0 to 2^62 - 1"},
      {"x^4611686018427387904",
       "position 3: expected an exponent from 0 to 2^62 - 1"},
  };
  for (auto &r : rows) {
    try {
      make_expr_box(r.text);
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const Error &e) {
      EXPECT_EQ(e.status(), kExitUsage);
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
          << r.text << " -> " << e.what();
    }
  }
}

std::string write_temp(const std::string &content) {
  static int k = 0;
  std::string path = testing::TempDir() + "si_terms_" +
                     std::to_string(getpid()) + "_" + std::to_string(k++);
  std::ofstream(path) << content;
  return path;
}

TEST(TermsFile, ReadsCommentsBigCoefficientsAndMergesDuplicates) {
  std::string path = write_temp(
      "# a comment\n\n3 2 0\n-123456789012345678901234567890 0 1\n"
      "  1 2 0  \n0 5 5\n");
  Poly f = read_terms_file(path);
  EXPECT_EQ(format_text(f), "4*x1^2 - 123456789012345678901234567890*x2");
  std::remove(path.c_str());
}

TEST(TermsFile, MalformedLinesNameFileAndLine) {
  struct {
    const char *name, *content, *message;
  } rows[] = {
      {"exponent count", "1 2 3\n4 5\n", ":2: expected 2 exponents"},
      {"coefficient", "1 2\nx 3\n",
       ":2: expected an integer coefficient, found 'x'"},
      {"negative exponent", "1 -2\n", ":1: expected an exponent from 0"},
      {"exponent 2^62", "1 4611686018427387904\n",
       ":1: expected an exponent from 0 to 2^62 - 1, found "
       "'4611686018427387904'"},
      {"stray sign", "- 1\n", ":1: expected an integer coefficient"},
  };
  for (auto &r : rows) {
    std::string path = write_temp(r.content);
    try {
      read_terms_file(path);
      ADD_FAILURE() << r.name;
    } catch (const Error &e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos)
          << r.name << " -> " << e.what();
    }
    std::remove(path.c_str());
  }
  EXPECT_THROW(read_terms_file("/nonexistent/terms"), Error);
}

TEST(Format, CanonicalText) {
  auto poly = [](std::vector<std::pair<int64_t, std::vector<si::Exponent>>> t) {
    Poly f;
    f.names = {"x", "y", "z"};
    for (auto &p : t) {
      Term term;
      term.c.set_si64(p.first);
      term.e = p.second;
      f.terms.push_back(std::move(term));
    }
    f.normalize();
    return f;
  };
  EXPECT_EQ(format_text(poly({})), "0");
  EXPECT_EQ(format_text(poly({{-2, {0, 0, 1}}, {3, {2, 1, 0}}})),
            "3*x^2*y - 2*z");
  EXPECT_EQ(
      format_text(poly({{-1, {1, 0, 0}}, {1, {0, 1, 0}}, {-7, {0, 0, 0}}})),
      "-x + y - 7");
  EXPECT_EQ(
      format_text(poly({{5, {0, 0, 0}}, {2, {0, 0, 0}}, {-7, {0, 0, 0}}})),
      "0");
}

}  // namespace

namespace {

TEST(Printable, EscapesControlBytesAndBrokenUtf8) {
  struct {
    std::string in, out;
  } rows[] = {
      {"plain text (x^2 + 1)", "plain text (x^2 + 1)"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\tnewline\n\x7f", "tab\\x09newline\\x0a\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xc2\x9b"
       "1m",
       "\\xc2\\x9b1m"},  // C1 control CSI as UTF-8
      {"\x9b"
       "1m",
       "\\x9b1m"},                          // stray continuation byte
      {"\xc3", "\\xc3"},                    // cut sequence
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // surrogate
  };
  for (auto &r : rows) EXPECT_EQ(printable(r.in), r.out) << r.out;
}

TEST(Progress, AtMostOneLinePerIntervalAndNoneWhenSilent) {
  std::ostringstream log;
  {
    Progress p(&log, std::chrono::milliseconds(0));
    p.tick("probes: 4096 of 8192");
    p.tick("probes: 8192 of 16384");
  }
  EXPECT_EQ(log.str().find("sparseinterp: probes: 4096 of 8192, "), 0u);
  EXPECT_NE(log.str().find(" s elapsed\n"), std::string::npos);
  EXPECT_NE(log.str().find("8192 of 16384"), std::string::npos);

  std::ostringstream slow;
  Progress hourly(&slow, std::chrono::milliseconds(3600 * 1000));
  for (int i = 0; i < 100; i++) hourly.tick("step");
  EXPECT_EQ(slow.str(), "");

  Progress silent(nullptr, std::chrono::milliseconds(0));
  silent.tick("nothing");  // no log: nothing to write to, no fault
  Heartbeat idle(&silent, "no thread");
}

// On a terminal: each progress line rewrites the one before (carriage
// return, the line cut to the width, clear to the end of the line), and a
// newline ends it before any other line, once; without the flag, whole lines.
TEST(Progress, InPlaceLinesRewriteOneLine) {
  auto strip_secs = [](std::string s) {  // "0.0 s elapsed" -> "T s elapsed"
    const std::string tail = " s elapsed";
    for (size_t at = s.find(tail); at != std::string::npos;
         at = s.find(tail, at + tail.size())) {
      size_t from = at;
      while (from > 0 &&
             (isdigit((unsigned char)s[from - 1]) || s[from - 1] == '.'))
        from--;
      s.replace(from, at - from, "T");
      at = from + 1;  // the tail, after the T
    }
    return s;
  };

  std::ostringstream log;
  {
    Progress p(&log, std::chrono::milliseconds(0));
    p.set_in_place(true);
    p.end_line();  // nothing open: nothing written
    p.tick("probes: 4096 of 8192");
    p.tick("probes: 8192 of 16384");
    p.end_line();
    p.end_line();
    log << "  probes   16392\n";
    p.tick(std::string(100, 'w'));
  }  // the destructor ends the open line
  EXPECT_EQ(strip_secs(log.str()),
            "\rsparseinterp: probes: 4096 of 8192, T s elapsed\x1b[K"
            "\rsparseinterp: probes: 8192 of 16384, T s elapsed\x1b[K\n"
            "  probes   16392\n"
            "\rsparseinterp: " +
                std::string(Progress::kInPlaceWidth - 14, 'w') + "\x1b[K\n");

  std::ostringstream plain;
  {
    Progress p(&plain, std::chrono::milliseconds(0));
    p.tick("step");
    p.end_line();
  }
  EXPECT_EQ(strip_secs(plain.str()), "sparseinterp: step, T s elapsed\n");
}

// A step that is one long call still reports: the heartbeat ticks from its
// own thread until the step ends.
TEST(Progress, HeartbeatTicksDuringALongStep) {
  std::ostringstream log;
  Progress p(&log, std::chrono::milliseconds(10));
  {
    Heartbeat hb(&p, "roots of degree 40320");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_NE(log.str().find("sparseinterp: roots of degree 40320 ("),
            std::string::npos)
      << log.str();
}

}  // namespace

// Power sums block after block against the sums term by term: nodes with
// repeats, a zero node and zero weights, blocks shorter and longer than the
// number of nodes.
TEST(PowerSums, MatchTheSumsTermByTerm) {
  const Mod P(kDefaultPrime);
  zptest::Rng rng(55);
  for (int t : {1, 2, 3, 64, 65, 300}) {
    std::vector<int64_t> mu((size_t)t), w((size_t)t);
    for (int k = 0; k < t; k++) {
      mu[(size_t)k] = (int64_t)rng.below(kDefaultPrime);
      w[(size_t)k] = (int64_t)rng.below(kDefaultPrime);
    }
    if (t > 2) mu[1] = mu[0], mu[2] = 0, w[0] = 0;
    si::PowerSums sums(mu, w, P);
    std::vector<int64_t> cur = w;
    for (int n : {1, 7, 256, 700, 3}) {  // block after block
      std::vector<int64_t> got((size_t)n);
      sums.next(n, got.data());
      for (int i = 0; i < n; i++) {
        int64_t s = 0;
        for (int k = 0; k < t; k++) {
          s = P.add(s, cur[(size_t)k]);
          cur[(size_t)k] = P.mul(cur[(size_t)k], mu[(size_t)k]);
        }
        ASSERT_EQ(got[(size_t)i], s) << "t=" << t << " n=" << n << " i=" << i;
      }
    }
  }
}

// A terms box's probes are the same in long blocks (the tree) as one by
// one.
TEST(TermsBox, LongBlocksGiveTheSameProbes) {
  const Mod P(kDefaultPrime);
  zptest::Rng rng(66);
  Poly f;
  f.names = {"x", "y"};
  for (int k = 0; k < 200; k++) {
    Term term;
    term.e = {(si::Exponent)k, (si::Exponent)(3 * k % 17)};
    term.c.set_si64((int64_t)rng.below(1000) - 500 + (k == 0 ? 1000 : 0));
    if (term.c.is_zero()) term.c.set_si64(7);
    f.terms.push_back(term);
  }
  f.normalize();
  std::unique_ptr<BlackBox> box = make_terms_box(f, "terms");
  const int64_t alpha[2] = {12345, 678910};
  auto one = box->probes(alpha, 3, P), many = box->probes(alpha, 3, P);
  std::vector<int64_t> a(1100), b(1100);
  for (int i = 0; i < 1100; i++) one->next(&a[(size_t)i], 1);
  many->next(b.data(), 30);  // term by term, then the divisions
  many->next(b.data() + 30, 370);
  many->next(b.data() + 400, 8);
  many->next(b.data() + 408, 692);
  EXPECT_EQ(a, b);
}

// Scaled probes are the box's values at (c_j alpha_j^k): for the terms box
// (its own stream, short and long blocks) and for an expression (the
// generic stream over the evaluator).
TEST(BlackBox, ScaledProbesAreValuesAtScaledPoints) {
  const Mod P(INT64_C(9223372036854775783));
  std::unique_ptr<BlackBox> expr = make_blackbox("expr:3*x^5*y-2*y^7+x*y*z+11");
  Poly f;
  f.names = {"x", "y", "z"};
  zptest::Rng rng(67);
  for (int k = 0; k < 90; k++) {
    Term term;
    term.e = {(si::Exponent)(k % 9), (si::Exponent)(k / 9), (si::Exponent)k};
    term.c.set_si64((int64_t)rng.below(2000) - 1000);
    if (term.c.is_zero()) term.c.set_si64(5);
    f.terms.push_back(term);
  }
  f.normalize();
  std::unique_ptr<BlackBox> terms = make_terms_box(f, "terms");
  const int64_t alpha[3] = {1234567, 89101112, 31415926};
  const int64_t scale[3] = {271828, 1, 5772156};
  for (const BlackBox *box : {expr.get(), terms.get()}) {
    std::unique_ptr<ProbeStream> s = box->scaled_probes(alpha, scale, 4, P);
    std::vector<int64_t> got(300);
    s->next(got.data(), 10);
    s->next(got.data() + 10, 290);
    std::unique_ptr<Evaluator> ev = box->evaluator(P);
    for (int k = 0; k < 300; k += 7) {
      int64_t x[3];
      for (int j = 0; j < 3; j++)
        x[j] = P.mul(scale[j], P.pow(alpha[j], (uint64_t)(4 + k)));
      ASSERT_EQ(got[(size_t)k], ev->eval(x)) << box->describe() << " k=" << k;
    }
  }
}

namespace {

// Variables by name with digit runs as numbers: a sorted table, each name
// before every later one and after every earlier one.
TEST(Expression, VariablesInNameOrder) {
  const std::vector<std::string> sorted = {
      "A",   "Z",    "_a", "a",    "a_1",   "b",    "x",    "x0",
      "x01", "x1",   "x2", "x9",   "x10",   "x10a", "x10b", "x011",
      "x99", "x100", "xa", "y1z2", "y1z10", "y2",   "z"};
  for (size_t i = 0; i < sorted.size(); i++)
    for (size_t k = 0; k < sorted.size(); k++)
      EXPECT_EQ(name_before(sorted[i], sorted[k]), i < k)
          << sorted[i] << " / " << sorted[k];
  // The numbering follows the names whatever the order of appearance, and
  // the values stay those of the names.
  auto box = make_expr_box("x10 + 3*x2^2 - b*x1");
  EXPECT_EQ(box->names(), (std::vector<std::string>{"b", "x1", "x2", "x10"}));
  EXPECT_EQ(box->degree_bounds(), (std::vector<int64_t>{2, 2, 3, 2}));
  EXPECT_EQ(eval_expr("x10 + 3*x2^2 - b*x1", {5, 7, 2, 1}),
            (1 + 12 - 35 + 101));
}

// The log shows one line of an expression, at most 60 bytes of it.
TEST(Expression, OneLineOfTheExpressionInTheLog) {
  const std::string long_sum = "x1" + std::string(200, '+') + "x2";
  struct {
    std::string text, shown;
  } rows[] = {
      {"x+y", "x+y"},
      {std::string(60, 'x'), std::string(60, 'x')},
      {std::string(61, 'x'), std::string(60, 'x') + "..."},
      {"x+\ny", "x+..."},
      {std::string(59, 'x') + "\xc3\xa9", std::string(59, 'x') + "..."},
  };
  for (auto &r : rows) EXPECT_EQ(one_line(r.text, 60), r.shown) << r.text;
  EXPECT_EQ(make_expr_box("x + (y\n * z)")->describe(), "expr:x + (y...");
}

}  // namespace

namespace {

// The coefficient solves of several primes redirect standard output on
// threads at once: afterwards it is the same file as before, and no line
// printed meanwhile reached it.
TEST(StdoutRedirect, OverlappingObjectsOnThreadsRestoreStandardOutput) {
  const std::string path =
      testing::TempDir() + "si_stdout_" + std::to_string(getpid());
  fflush(stdout);
  const int keep = dup(1);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(keep, 0);
  ASSERT_GE(file, 0);
  dup2(file, 1);
  close(file);
  struct stat before, after;
  fstat(1, &before);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([t] {
      for (int k = 0; k < 1000; k++) {
        StdoutRedirect quiet(-1);
        if (k % 10 == 0) printf("redirected line %d %d\n", t, k);
        StdoutRedirect nested(-1);
      }
    });
  for (auto &th : threads) th.join();
  fflush(stdout);
  fstat(1, &after);
  dup2(keep, 1);
  close(keep);
  EXPECT_EQ(before.st_dev, after.st_dev);
  EXPECT_EQ(before.st_ino, after.st_ino);
  std::ifstream in(path);
  std::string leaked((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
  EXPECT_EQ(leaked, "");
  std::remove(path.c_str());
}

}  // namespace
