// Expression black box: a recursive-descent parser that emits a
// straight-line program, and its evaluation modulo p.
//
//   sum    := factor-term (('+' | '-') term)*
//   term   := factor ('*' factor)*
//   factor := ('+' | '-') factor | power
//   power  := atom ('^' INTEGER)?
//   atom   := INTEGER | NAME | '(' sum ')'
//
// Unary minus binds looser than '^' (-x^2 is -(x^2)); exponents are
// non-negative integer literals.
#include <algorithm>
#include <cctype>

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
    return std::move(prog_);
  }

 private:
  [[noreturn]] void fail(const std::string &expected) {
    std::string found = pos_ < s_.size() ? std::string("'") + s_[pos_] + "'"
                                         : std::string("the end");
    throw input_error("expression, position " + std::to_string(pos_ + 1) +
                      ": expected " + expected + ", found " + found);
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
  int factor() {
    if (accept('-')) return emit(Op::kNeg, factor());
    if (accept('+')) return factor();
    return power();
  }
  int power() {
    int r = atom();
    if (accept('^')) {
      size_t start = pos_;
      uint64_t e = 0;
      while (pos_ < s_.size() && std::isdigit((unsigned char)s_[pos_])) {
        if (e > (UINT64_C(1) << 62) / 10) {
          pos_ = start;
          fail("an exponent below 2^62");
        }
        e = e * 10 + (uint64_t)(s_[pos_++] - '0');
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
      auto it = std::find(prog_.names.begin(), prog_.names.end(), name);
      int j = (int)(it - prog_.names.begin());
      if (it == prog_.names.end()) prog_.names.push_back(name);
      return emit(Op::kVar, j);
    }
    if (accept('(')) {
      int r = sum();
      if (!accept(')')) fail("')'");
      return r;
    }
    fail("a number, a variable or '('");
  }

  const std::string &s_;
  size_t pos_ = 0;
  Program prog_;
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

class ExprBox : public BlackBox {
 public:
  explicit ExprBox(const std::string &text) : text_(text) {
    prog_ = Parser(text_).parse();
    names_ = prog_.names;
    bounds_ = degrees();
  }
  std::string describe() const override { return "expr:" + text_; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return std::unique_ptr<Evaluator>(new ExprEvaluator(prog_, p));
  }

 private:
  // Degree bounds by propagation through the program (exact unless terms
  // cancel), saturated at 2^62; returned as exclusive bounds D_j = deg + 1.
  std::vector<int64_t> degrees() const {
    const int64_t cap = INT64_C(1) << 62;
    size_t n = names_.size();
    std::vector<std::vector<int64_t>> d(prog_.code.size());
    for (size_t i = 0; i < prog_.code.size(); i++) {
      const Instr &in = prog_.code[i];
      std::vector<int64_t> v(n, 0);
      switch (in.op) {
        case Op::kConst:
          break;
        case Op::kVar:
          v[(size_t)in.a] = 1;
          break;
        case Op::kAdd:
        case Op::kSub:
          for (size_t j = 0; j < n; j++)
            v[j] = std::max(d[(size_t)in.a][j], d[(size_t)in.b][j]);
          break;
        case Op::kMul:
          for (size_t j = 0; j < n; j++)
            v[j] = std::min(cap, d[(size_t)in.a][j] + d[(size_t)in.b][j]);
          break;
        case Op::kNeg:
          v = d[(size_t)in.a];
          break;
        case Op::kPow:
          for (size_t j = 0; j < n; j++) {
            int64_t a = d[(size_t)in.a][j];
            v[j] = (a && in.e > (uint64_t)(cap / a)) ? cap : a * (int64_t)in.e;
          }
          break;
      }
      d[i] = std::move(v);
    }
    std::vector<int64_t> D(n);
    for (size_t j = 0; j < n; j++) D[j] = d.back()[j] + 1;
    return D;
  }

  std::string text_;
  Program prog_;
};

}  // namespace

std::unique_ptr<BlackBox> make_expr_box(const std::string &text) {
  return std::unique_ptr<BlackBox>(new ExprBox(text));
}

}  // namespace si
