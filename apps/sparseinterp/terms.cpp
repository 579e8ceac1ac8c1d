// Terms black box and terms files.  Probes of a known sum of monomials need
// no general evaluation: monomial k takes the values c_k mu_k^i along the
// probe sequence, mu_k its value at (alpha_1, ..., alpha_n), so each probe
// costs one product by a fixed factor per term, and a long block of probes
// is a block of power sums, taken at once (power_sums.h).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "blackbox.h"
#include "error.h"
#include "power_sums.h"

namespace si {

namespace {

class TermsEvaluator : public Evaluator {
 public:
  TermsEvaluator(const Poly &f, const Mod &p) : f_(f), p_(p) {}
  int64_t eval(const int64_t *x) override { return eval_mod(f_, x, p_); }

 private:
  const Poly &f_;
  Mod p_;
};

class TermsProbes : public ProbeStream {
 public:
  TermsProbes(const Poly &f, const int64_t *alpha, const int64_t *scale,
              int64_t k0, const Mod &p)
      : p_(p) {
    for (const Term &t : f.terms) {
      int64_t mu = 1, c = t.c.mod(p.m());
      for (size_t j = 0; j < t.e.size(); j++) {
        mu = p.mul(mu, p.pow(alpha[j], t.e[j]));
        if (scale) c = p.mul(c, p.pow(scale[j], t.e[j]));
      }
      if (c == 0) continue;
      cur_.push_back(p.mul(c, p.pow(mu, (uint64_t)k0)));
      mu_.push_back(mu);
      mu_pre_.push_back(p.shoup_pre(mu));
    }
  }
  void next(int64_t *out, int count) override {
    // From the first long block on, every block is one division by the
    // power sums' modulus (power_sums.h), which carries the weights on.
    if (!sums_ && (size_t)count >= kBlock && cur_.size() >= kTerms)
      sums_.reset(new PowerSums(mu_, cur_, p_));
    if (sums_) return sums_->next(count, out);
    const Mod &P = p_;
    const size_t t = cur_.size();
    int64_t *cur = cur_.data();
    const int64_t *mu = mu_.data(), *pre = mu_pre_.data();
    const int64_t m = P.m();
    for (int i = 0; i < count; i++) {
      // Sum of residues, each below m < 2^63: one conditional subtraction
      // after every addition keeps the sum below m.
      int64_t s = 0;
      for (size_t k = 0; k < t; k++) {
        s += cur[k] - m;
        s += (s >> 63) & m;  // arithmetic shift of a negative value: -1
        cur[k] = P.mul_shoup(cur[k], mu[k], pre[k]);
      }
      out[i] = s;
    }
  }

 private:
  // A block of this many probes over this many terms starts the power sums
  // (power_sums.h) instead of a product per term and probe: a division of
  // t + 64 words by t costs about what 64 probes of 64 terms do, and the
  // probe search asks for blocks of an eighth of its probes.
  static constexpr size_t kBlock = 64, kTerms = 64;
  Mod p_;
  std::vector<int64_t> cur_, mu_, mu_pre_;
  std::unique_ptr<PowerSums> sums_;
};

class TermsBox : public BlackBox {
 public:
  TermsBox(const Poly &f, const std::string &what) : f_(f), what_(what) {
    names_ = f.names;
    bounds_.assign(names_.size(), 1);
    for (const Term &t : f_.terms)
      for (size_t j = 0; j < t.e.size(); j++)
        bounds_[j] = std::max(bounds_[j], (int64_t)t.e[j] + 1);
    terms_.count = f_.terms.size();  // normalised: no zero, no repeat
    terms_.exact = true;
  }
  std::string describe() const override { return what_; }
  std::unique_ptr<Evaluator> evaluator(const Mod &p) const override {
    return std::unique_ptr<Evaluator>(new TermsEvaluator(f_, p));
  }
  std::unique_ptr<ProbeStream> scaled_probes(const int64_t *alpha,
                                             const int64_t *scale, int64_t k0,
                                             const Mod &p) const override {
    return std::unique_ptr<ProbeStream>(
        new TermsProbes(f_, alpha, scale, k0, p));
  }

 private:
  Poly f_;
  std::string what_;
};

}  // namespace

std::unique_ptr<BlackBox> make_terms_box(const Poly &f,
                                         const std::string &what) {
  return std::unique_ptr<BlackBox>(new TermsBox(f, what));
}

Poly read_terms_file(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw input_error("terms file '" + path + "': is a directory");
  std::ifstream in(path);
  if (!in)
    throw input_error("terms file '" + path +
                      "': cannot be read: " + std::strerror(errno));
  Poly f;
  std::string line;
  int lineno = 0;
  long nexp = -1;
  while (std::getline(in, line)) {
    lineno++;
    std::istringstream ls(line);
    std::vector<std::string> tok;
    std::string w;
    while (ls >> w) tok.push_back(w);
    if (tok.empty() || tok[0][0] == '#') continue;
    std::string where = path + ":" + std::to_string(lineno) + ": ";
    if (nexp < 0) nexp = (long)tok.size() - 1;
    if ((long)tok.size() - 1 != nexp)
      throw input_error(where + "expected " + std::to_string(nexp) +
                        " exponents as on the first term, found " +
                        std::to_string(tok.size() - 1));
    Term t;
    if (!t.c.parse(tok[0]))
      throw input_error(where + "expected an integer coefficient, found '" +
                        tok[0] + "'");
    for (size_t j = 1; j < tok.size(); j++) {
      const std::string &s = tok[j];
      Exponent e = 0;
      bool ok = !s.empty();
      for (size_t k = 0; k < s.size() && ok; k++) {
        const Exponent digit = (Exponent)(s[k] - '0');
        ok = s[k] >= '0' && s[k] <= '9' && e <= (kMaxExponent - digit) / 10;
        e = e * 10 + digit;
      }
      if (!ok)
        throw input_error(where +
                          "expected an exponent from 0 to 2^62 - 1, "
                          "found '" +
                          s + "'");
      t.e.push_back(e);
    }
    f.terms.push_back(std::move(t));
  }
  if (in.bad())
    throw input_error("terms file '" + path + "': read error after line " +
                      std::to_string(lineno));
  for (long j = 1; j <= nexp; j++) f.names.push_back("x" + std::to_string(j));
  f.normalize();
  return f;
}

}  // namespace si
