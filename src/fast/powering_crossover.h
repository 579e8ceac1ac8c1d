// Where polpowmod64s_scr leaves the classical powering for the prepared
// modulus.
#ifndef ZPOLY64_FAST_POWERING_CROSSOVER_H
#define ZPOLY64_FAST_POWERING_CROSSOVER_H

namespace zp {
namespace fast {

// Moduli of at least this degree take the prepared route.
constexpr int kPowmodMinModulus = 128;

}  // namespace fast
}  // namespace zp

#endif
