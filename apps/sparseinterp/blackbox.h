// Black boxes: polynomials that can only be evaluated.  Each one knows its
// variables, an exclusive bound D_j <= 2^62 on the exponent of variable j
// and a bound on its number of terms, and evaluates modulo any prime below
// 2^63.
#ifndef SPARSEINTERP_BLACKBOX_H
#define SPARSEINTERP_BLACKBOX_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "modarith.h"
#include "poly.h"

namespace si {

// Evaluation at points modulo one prime; may keep scratch between calls.
class Evaluator {
 public:
  virtual ~Evaluator() = default;
  virtual int64_t eval(const int64_t *x) = 0;
};

// The values at the points (alpha_1^k, ..., alpha_n^k), k = k0, k0 + 1, ...,
// delivered in order across calls of next.
class ProbeStream {
 public:
  virtual ~ProbeStream() = default;
  virtual void next(int64_t *out, int count) = 0;
};

// The degree bound of a variable whose degree may exceed kMaxExponent: such
// a box needs --degree.
constexpr int64_t kDegreeUnbounded = INT64_MAX;

// An upper bound on the number of terms (saturated at UINT64_MAX), and
// whether it is the exact count of nonzero terms.
struct TermBound {
  uint64_t count = UINT64_MAX;
  bool exact = false;
};

class BlackBox {
 public:
  virtual ~BlackBox() = default;
  // The --bb text that made this box, for the log.
  virtual std::string describe() const = 0;
  virtual std::unique_ptr<Evaluator> evaluator(const Mod &p) const = 0;
  // The values at the points (alpha_1^k, ..., alpha_n^k), k = k0, k0 + 1, ...
  std::unique_ptr<ProbeStream> probes(const int64_t *alpha, int64_t k0,
                                      const Mod &p) const {
    return scaled_probes(alpha, nullptr, k0, p);
  }
  // The values at (c_1 alpha_1^k, ..., c_n alpha_n^k); scale = nullptr
  // means every c_j = 1.  By default one evaluation per probe, the point
  // advanced by one product per variable; boxes with cheaper geometric
  // sequences override it.  evaluator() and scaled_probes() may be called
  // from several threads at once: each result is used by one thread.
  virtual std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                                     const int64_t *scale,
                                                     int64_t k0,
                                                     const Mod &p) const;

  // Whether the work is done outside this process (a program of the
  // user's): its steps are timed in wall time, not in processor time.
  virtual bool external() const { return false; }

  int nvars() const { return (int)names_.size(); }
  const std::vector<std::string> &names() const { return names_; }
  const std::vector<int64_t> &degree_bounds() const { return bounds_; }
  const TermBound &term_bound() const { return terms_; }

 protected:
  std::vector<std::string> names_;
  std::vector<int64_t> bounds_;
  TermBound terms_;
};

// "expr:...", "det:FAMILY:N" or "terms:FILE"; throws input_error.  Every
// degree bound is at most kMaxExponent + 1; a box whose degrees could exceed
// that is refused here.
std::unique_ptr<BlackBox> make_blackbox(const std::string &bb);

// A polynomial expression in named variables with + - * ^, parentheses and
// integer constants, compiled once into a straight-line program; "@FILE"
// reads it from a file.  Variables are numbered in name_before order.
// Parentheses nest at most kMaxNesting deep; any number of variables may
// have positive degree.
constexpr int kMaxNesting = 1000;
std::unique_ptr<BlackBox> make_expr_box(const std::string &text);
// The order of variables: by name, runs of digits compared as numbers
// (x before x2 before x10 before x10a), other bytes by their codes (digits,
// then upper case, '_', lower case).  Names equal but for leading zeros:
// x01 before x1, by their bytes.
bool name_before(const std::string &a, const std::string &b);
// The first line of text, cut at `most` bytes, with "..." when anything is
// left out: what the log shows of an expression.
constexpr size_t kShownExpression = 60;
std::string one_line(const std::string &text, size_t most);

enum class DetFamily { kToeplitz, kCirculant, kGeneric, kVandermonde };
// Determinant of the N x N symbolic matrix of a family, by Gaussian
// elimination modulo p:
//   toeplitz     a_ij = x_|i-j|          (symmetric Toeplitz, N variables)
//   circulant    a_ij = x_((j-i) mod N)  (N variables)
//   generic      a_ij = x_i_j            (N^2 variables)
//   vandermonde  a_ij = x_i^j            (N variables)
std::unique_ptr<BlackBox> make_det_box(DetFamily family, int N);

// A polynomial given by its terms.
std::unique_ptr<BlackBox> make_terms_box(const Poly &f,
                                         const std::string &what);
// Reads a terms file: one "coefficient exponent..." line per term, every
// line with the same number of exponents; blank lines and lines starting
// with '#' are skipped; variables are named x1 ... xn; exponents lie in
// [0, kMaxExponent].
Poly read_terms_file(const std::string &path);

}  // namespace si

#endif
