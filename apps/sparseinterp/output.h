// The three output formats of sparseinterp, from a result's accessors.
#ifndef SPARSEINTERP_OUTPUT_H
#define SPARSEINTERP_OUTPUT_H

#include <string>

#include "zpoly64/interp.h"

namespace si {

// 3*x^2*y - 2*z (no newline); "0" for no terms.
std::string format_text(const zpi_result *r);
// One line per term: the coefficient, then the exponents.
std::string format_terms(const zpi_result *r);
// {"variables": [...], "terms": [{"exponents": [...], "coefficient":
// "decimal"}, ...]} and a newline.
std::string format_json(const zpi_result *r);

}  // namespace si

#endif
