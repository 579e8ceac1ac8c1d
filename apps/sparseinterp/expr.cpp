// Expression black box: a recursive-descent parser that emits a
// straight-line program, and its evaluation modulo p.
//
//   sum    := factor-term (('+' | '-') term)*
//   term   := factor ('*' factor)*
//   factor := ('+' | '-') factor | power
//   power  := atom ('^' INTEGER)?
//   atom   := INTEGER | NAME | '(' sum ')'
//
// Unary minus binds looser than '^' (-x^2 is -(x^2)); exponents are integer
// literals from 0 to kMaxExponent.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "blackbox.h"
#include "error.h"

namespace si {

namespace {

enum class Op { kConst, kVar, kAdd, kSub, kMul, kNeg, kPow };

struct Instr {
  Op op;
  int a = 0, b = 0;  // operand registers (kConst: constant index, kVar: var)
  uint64_t e = 0;    // exponent of kPow
};

struct Program {
  std::vector<Instr> code;  // register i is the value of code[i]
  std::vector<Big> consts;
  std::vector<std::string> names;
};

class Parser {
 public:
  explicit Parser(const std::string &s) : s_(s) {}

  Program parse() {
    skip();
    if (pos_ == s_.size()) fail("an expression");
    sum();
    if (pos_ != s_.size()) fail("an operator or the end of the expression");
    order_variables();
    return std::move(prog_);
  }

 private:
  [[noreturn]] void fail(const std::string &expected) {
    std::string found = pos_ < s_.size() ? std::string("'") + s_[pos_] + "'"
                                         : std::string("the end");
    throw input_error("expression, position " + where(pos_) + ": expected " +
                      expected + ", found " + found);
  }
  // "17", or "17 (line 2, column 5)" in an expression of several lines.
  std::string where(size_t pos) const {
    std::string s = std::to_string(pos + 1);
    if (s_.find('\n') == std::string::npos) return s;
    const size_t line = (size_t)std::count(s_.begin(), s_.begin() + pos, '\n');
    const size_t start = pos == 0 ? 0 : s_.rfind('\n', pos - 1);
    const size_t column =
        start == std::string::npos || pos == 0 ? pos + 1 : pos - start;
    return s + " (line " + std::to_string(line + 1) + ", column " +
           std::to_string(column) + ")";
  }
  // Variables numbered by name, not by first appearance, so that the
  // columns of a result do not move when the expression is rewritten.
  void order_variables() {
    const size_t n = prog_.names.size();
    std::vector<int> by_name(n), number(n);
    for (size_t j = 0; j < n; j++) by_name[j] = (int)j;
    std::sort(by_name.begin(), by_name.end(), [&](int a, int b) {
      return name_before(prog_.names[(size_t)a], prog_.names[(size_t)b]);
    });
    std::vector<std::string> names(n);
    for (size_t k = 0; k < n; k++) {
      number[(size_t)by_name[k]] = (int)k;
      names[k] = prog_.names[(size_t)by_name[k]];
    }
    for (Instr &in : prog_.code)
      if (in.op == Op::kVar) in.a = number[(size_t)in.a];
    prog_.names = std::move(names);
  }
  void skip() {
    while (pos_ < s_.size() && std::isspace((unsigned char)s_[pos_])) pos_++;
  }
  bool accept(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      pos_++;
      skip();
      return true;
    }
    return false;
  }
  int emit(Op op, int a = 0, int b = 0, uint64_t e = 0) {
    Instr in;
    in.op = op;
    in.a = a;
    in.b = b;
    in.e = e;
    prog_.code.push_back(in);
    return (int)prog_.code.size() - 1;
  }

  // The recursion goes one level deeper only at '(', which is bounded, so
  // no input can exhaust the stack.
  int sum() {
    int r = term();
    for (;;) {
      if (accept('+'))
        r = emit(Op::kAdd, r, term());
      else if (accept('-'))
        r = emit(Op::kSub, r, term());
      else
        return r;
    }
  }
  int term() {
    int r = factor();
    while (accept('*')) r = emit(Op::kMul, r, factor());
    return r;
  }
  // Any run of signs in a loop: only its parity matters.
  int factor() {
    bool negate = false;
    for (;;) {
      if (accept('-'))
        negate = !negate;
      else if (!accept('+'))
        break;
    }
    int r = power();
    return negate ? emit(Op::kNeg, r) : r;
  }
  int power() {
    int r = atom();
    if (accept('^')) {
      size_t start = pos_;
      uint64_t e = 0;
      while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) {
        const uint64_t digit = (uint64_t)(s_[pos_] - '0');
        if (e > (kMaxExponent - digit) / 10) {
          pos_ = start;
          fail("an exponent from 0 to 2^62 - 1");
        }
        e = e * 10 + digit;
        pos_++;
      }
      if (pos_ == start) fail("a non-negative integer exponent after '^'");
      skip();
      r = emit(Op::kPow, r, 0, e);
    }
    return r;
  }
  int atom() {
    if (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) {
      size_t start = pos_;
      while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) pos_++;
      Big c;
      c.parse(s_.substr(start, pos_ - start));
      prog_.consts.push_back(std::move(c));
      skip();
      return emit(Op::kConst, (int)prog_.consts.size() - 1);
    }
    if (pos_ < s_.size() &&
        (std::isalpha((unsigned char)s_[pos_]) || s_[pos_] == '_')) {
      size_t start = pos_;
      while (pos_ < s_.size() &&
             (std::isalnum((unsigned char)s_[pos_]) || s_[pos_] == '_'))
        pos_++;
      std::string name = s_.substr(start, pos_ - start);
      skip();
      auto it = index_.emplace(name, (int)prog_.names.size()).first;
      if (it->second == (int)prog_.names.size()) prog_.names.push_back(name);
      return emit(Op::kVar, it->second);
    }
    if (pos_ < s_.size() && s_[pos_] == '(') {
      if (++depth_ > kMaxNesting)
        throw input_error("expression, position " + where(pos_) +
                          ": parentheses nested more than " +
                          std::to_string(kMaxNesting) + " deep");
      accept('(');
      int r = sum();
      if (!accept(')')) fail("')'");
      depth_--;
      return r;
    }
    fail("a number, a variable or '('");
  }

  const std::string &s_;
  size_t pos_ = 0;
  int depth_ = 0;
  Program prog_;
  std::unordered_map<std::string, int> index_;  // name -> variable number
};

class ExprEvaluator : public Evaluator {
 public:
  ExprEvaluator(const Program &prog, const Mod &p)
      : prog_(prog), p_(p), reg_(prog.code.size()) {
    for (const Big &c : prog.consts) consts_.push_back(c.mod(p.m()));
  }
  int64_t eval(const int64_t *x) override {
    const Mod &P = p_;
    for (size_t i = 0; i < prog_.code.size(); i++) {
      const Instr &in = prog_.code[i];
      int64_t v = 0;
      switch (in.op) {
        case Op::kConst:
          v = consts_[(size_t)in.a];
          break;
        case Op::kVar:
          v = x[in.a];
          break;
        case Op::kAdd:
          v = P.add(reg_[(size_t)in.a], reg_[(size_t)in.b]);
          break;
        case Op::kSub:
          v = P.sub(reg_[(size_t)in.a], reg_[(size_t)in.b]);
          break;
        case Op::kMul:
          v = P.mul(reg_[(size_t)in.a], reg_[(size_t)in.b]);
          break;
        case Op::kNeg:
          v = P.neg(reg_[(size_t)in.a]);
          break;
        case Op::kPow:
          v = P.pow(reg_[(size_t)in.a], in.e);
          break;
      }
      reg_[i] = v;
    }
    return reg_.back();
  }

 private:
  const Program &prog_;
  Mod p_;
  std::vector<int64_t> consts_, reg_;
};

// Saturating arithmetic on degree and term bounds: UINT64_MAX stands for
// "too large to matter", and no sum or product wraps.
uint64_t sat_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}
uint64_t sat_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// Number of monomials of degree e in t symbols, C(t + e - 1, e): the terms
// of a t-term polynomial raised to the power e, at most.
uint64_t power_terms(uint64_t t, uint64_t e) {
  if (t <= 1 || e == 0) return 1;
  const u128 n = (u128)(t - 1) + e;
  const uint64_t k = std::min<uint64_t>(e, t - 1);
  if (n >> 64) return UINT64_MAX;  // C(n, k) >= n for 1 <= k < n
  u128 c = 1;
  for (uint64_t i = 1; i <= k; i++) {
    c = c * (n - k + i) / i;  // C(n - k + i, i), exact
    if (c > UINT64_MAX) return UINT64_MAX;
  }
  return (uint64_t)c;
}

// Degree bounds of one register: the variables of positive degree and
// their degrees.  Kept sparse, and merged smaller into larger, so that a sum
// of many variables costs time and memory near linear in its length.
struct Bounds {
  std::map<int, uint64_t> deg;
  uint64_t terms = 1;
};

// Entry-wise max (sums) or saturated sum (products) of two sparse vectors,
// taken from the operands.
Bounds merge(Bounds &&a, Bounds &&b, bool product) {
  Bounds r;
  r.terms = product ? sat_mul(a.terms, b.terms) : sat_add(a.terms, b.terms);
  if (a.deg.size() < b.deg.size()) std::swap(a.deg, b.deg);
  r.deg = std::move(a.deg);
  for (const auto &d : b.deg) {
    auto it = r.deg.lower_bound(d.first);
    if (it == r.deg.end() || it->first != d.first)
      r.deg.emplace_hint(it, d);
    else
      it->second = product ? sat_add(it->second, d.second)
                           : std::max(it->second, d.second);
  }
  return r;
}

class ExprBox : public BlackBox {
 public:
  ExprBox(const std::string &text, std::string what) : what_(std::move(what)) {
    prog_ = Parser(text).parse();
    names_ = prog_.names;
    bound();
  }
  std::string describe() const override { return what_; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return std::unique_ptr<Evaluator>(new ExprEvaluator(prog_, p));
  }

 private:
  // Degree and term bounds by propagation through the program (exact
  // degrees unless terms cancel), as exclusive bounds D_j = deg + 1, with
  // kDegreeUnbounded where the degree may exceed kMaxExponent.  The parser
  // makes a tree (every register is an operand once), so each operand's
  // bounds are released as soon as they are used.
  void bound() {
    std::vector<Bounds> b(prog_.code.size());
    for (size_t i = 0; i < prog_.code.size(); i++) {
      const Instr &in = prog_.code[i];
      Bounds &x = b[(size_t)in.a], &y = b[(size_t)in.b];
      Bounds v;
      switch (in.op) {
        case Op::kConst:
          break;
        case Op::kVar:
          v.deg.emplace(in.a, 1);
          break;
        case Op::kAdd:
        case Op::kSub:
          v = merge(std::move(x), std::move(y), false);
          break;
        case Op::kMul:
          v = merge(std::move(x), std::move(y), true);
          break;
        case Op::kNeg:
          v = std::move(x);
          break;
        case Op::kPow:
          if (in.e == 0) break;  // the constant 1
          v.deg = std::move(x.deg);
          for (auto &d : v.deg) d.second = sat_mul(d.second, in.e);
          v.terms = power_terms(x.terms, in.e);
          break;
      }
      if (in.op != Op::kConst && in.op != Op::kVar) {
        x = Bounds();
        if (in.op == Op::kAdd || in.op == Op::kSub || in.op == Op::kMul)
          y = Bounds();
      }
      b[i] = std::move(v);
    }
    const Bounds &top = b.back();
    bounds_.assign(names_.size(), 1);
    for (const auto &d : top.deg)
      bounds_[(size_t)d.first] =
          d.second > kMaxExponent ? kDegreeUnbounded : (int64_t)d.second + 1;
    terms_.count = top.terms;
  }

  std::string what_;
  Program prog_;
};

std::string read_expression_file(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw input_error("expression file '" + path + "': is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw input_error("expression file '" + path +
                      "': cannot be read: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    throw input_error("expression file '" + path +
                      "': cannot be read: " + std::strerror(errno));
  return text.str();
}

}  // namespace

bool name_before(const std::string &a, const std::string &b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Runs of digits by value: fewer significant digits first.
      size_t i0 = i, j0 = j;
      while (i < a.size() && digit(a[i])) i++;
      while (j < b.size() && digit(b[j])) j++;
      size_t za = i0, zb = j0;
      while (za + 1 < i && a[za] == '0') za++;
      while (zb + 1 < j && b[zb] == '0') zb++;
      if (i - za != j - zb) return i - za < j - zb;
      const int c = a.compare(za, i - za, b, zb, j - zb);
      if (c) return c < 0;
      continue;
    }
    if (a[i] != b[j]) return (unsigned char)a[i] < (unsigned char)b[j];
    i++;
    j++;
  }
  if (i < a.size() || j < b.size()) return i == a.size();  // a prefix first
  return a < b;  // equal but for leading zeros: by their bytes
}

std::unique_ptr<BlackBox> make_expr_box(const std::string &text) {
  if (text.empty() || text[0] != '@')
    return std::unique_ptr<BlackBox>(
        new ExprBox(text, "expr:" + one_line(text, kShownExpression)));
  const std::string path = text.substr(1);
  const std::string content = read_expression_file(path);
  try {
    return std::unique_ptr<BlackBox>(new ExprBox(content, "expr:" + text));
  } catch (const Error &e) {
    // "expression, position ..." names the file instead.
    std::string m = e.message();
    if (m.compare(0, 12, "expression, ") == 0)
      m = m.substr(12);
    else if (m.compare(0, 12, "expression: ") == 0)
      m = m.substr(12);
    throw Error(e.status(), "expression file '" + path + "', " + m);
  }
}

std::string one_line(const std::string &text, size_t most) {
  const size_t nl = text.find('\n');
  std::string s = text.substr(0, nl);
  if (s.size() > most) s.resize(most);
  // Not in the middle of a UTF-8 sequence.
  while (s.size() < text.size() && !s.empty() &&
         ((unsigned char)text[s.size()] & 0xC0) == 0x80)
    s.pop_back();
  return s.size() < text.size() ? s + "..." : s;
}

}  // namespace si
