// The output formats of a result, term by term from its accessors.
#include "output.h"

#include "term_format.h"

namespace si {

namespace {

struct ResultTerms {
  const zpi_result *r;
  int64_t nterms() const { return zpi_nterms(r); }
  int nvars() const { return zpi_nvars(r); }
  std::string name(int j) const { return zpi_variable(r, j); }
  std::string coefficient(int64_t k) const { return zpi_coefficient(r, k); }
  int64_t exponent(int64_t k, int j) const { return zpi_exponents(r, k)[j]; }
};

}  // namespace

std::string format_text(const zpi_result *r) { return text_of(ResultTerms{r}); }
std::string format_terms(const zpi_result *r) {
  return terms_of(ResultTerms{r});
}
std::string format_json(const zpi_result *r) { return json_of(ResultTerms{r}); }

}  // namespace si
