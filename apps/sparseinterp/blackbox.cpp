// Black-box selection and the default probe sequence.
#include "blackbox.h"

#include "error.h"

namespace si {

namespace {

// Picks a box from the prefix of its --bb text and supplies the probe stream used by boxes that do
// not override scaled_probes. That stream owns one evaluator modulo p and a current point: each
// probe evaluates the point, then multiplies every coordinate by its alpha. The point outlives a
// call of next, so consecutive calls continue one sequence whatever their counts.
class GenericProbes : public ProbeStream {
 public:
  GenericProbes(std::unique_ptr<Evaluator> ev, const int64_t *alpha,
                const int64_t *scale, int n, int64_t k0, const Mod &p)
      : ev_(std::move(ev)), p_(p), alpha_(alpha, alpha + n), x_(n), pre_(n) {
    for (int j = 0; j < n; j++) {
      // The power is taken once, here; k0 must not be negative, as the cast would turn it into a
      // huge exponent. With alpha 3, scale 2 and k0 = 2 the coordinate starts at 18, then goes to
      // 54.
      x_[j] = p.pow(alpha[j], (uint64_t)k0);
      if (scale) x_[j] = p.mul(x_[j], scale[j]);
      // Each step multiplies by the same alpha modulo the same p, so this precomputed value serves
      // the whole stream.
      pre_[j] = p.shoup_pre(alpha[j]);
    }
  }
  void next(int64_t *out, int count) override {
    for (int i = 0; i < count; i++) {
      out[i] = ev_->eval(x_.data());
      for (size_t j = 0; j < x_.size(); j++)
        x_[j] = p_.mul_shoup(x_[j], alpha_[j], pre_[j]);
    }
  }

 private:
  std::unique_ptr<Evaluator> ev_;
  Mod p_;
  std::vector<int64_t> alpha_, x_, pre_;
};

// At most four digits keep v at 9999 or less, so it cannot overflow. Signs and blanks are refused,
// leading zeros pass ("007" gives 7), and *out is written only on success.
bool parse_small_int(const std::string &s, int *out) {
  if (s.empty() || s.size() > 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

std::unique_ptr<ProbeStream> BlackBox::scaled_probes(const int64_t *alpha,
                                                     const int64_t *scale,
                                                     int64_t k0,
                                                     const Mod &p) const {
  return std::unique_ptr<ProbeStream>(
      new GenericProbes(evaluator(p), alpha, scale, nvars(), k0, p));
}

std::unique_ptr<BlackBox> make_blackbox(const std::string &bb) {
  if (bb.empty())
    throw input_error(
        "empty black box: expected expr:\"...\", det:FAMILY:N, terms:FILE or "
        "cmd:PROGRAM");
  if (bb.compare(0, 5, "expr:") == 0) return make_expr_box(bb.substr(5));
  if (bb.compare(0, 6, "terms:") == 0) {
    std::string path = bb.substr(6);
    return make_terms_box(read_terms_file(path), bb);
  }
  if (bb.compare(0, 4, "det:") == 0) {
    std::string rest = bb.substr(4);
    size_t colon = rest.find(':');
    std::string fam = rest.substr(0, colon);
    int N = 0;
    // The missing colon must be tested first: npos + 1 wraps to 0, and the whole of rest would be
    // parsed as the number.
    if (colon == std::string::npos ||
        !parse_small_int(rest.substr(colon + 1), &N) || N < 1 || N > 64)
      throw input_error("black box '" + bb +
                        "': expected det:FAMILY:N with N from 1 to 64");
    if (fam == "toeplitz") return make_det_box(DetFamily::kToeplitz, N);
    if (fam == "circulant") return make_det_box(DetFamily::kCirculant, N);
    if (fam == "generic") return make_det_box(DetFamily::kGeneric, N);
    if (fam == "vandermonde") return make_det_box(DetFamily::kVandermonde, N);
    throw input_error("black box '" + bb + "': unknown family '" + fam +
                      "' (toeplitz, circulant, generic, vandermonde)");
  }
  throw input_error("black box '" + bb +
                    "': expected expr:\"...\", det:FAMILY:N, terms:FILE or "
                    "cmd:PROGRAM");
}

}  // namespace si
