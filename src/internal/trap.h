// The zero-divide trap: the library's one report of a broken arithmetic
// precondition (zero modulus, wide modulus below 2^64, zero wide divisor,
// overflowing wide quotient).
#ifndef ZPOLY64_INTERNAL_TRAP_H
#define ZPOLY64_INTERNAL_TRAP_H

namespace zp {

// Computes 128 / __int128zero into __int128junk (a relaxed atomic store, so
// concurrent traps are race-free), reading the divisor from the exported
// object at the moment of the call.  With __int128zero at 0 the process
// receives SIGFPE; otherwise the call returns and the caller goes on with its
// documented fallback.
void zero_divide_trap();

}  // namespace zp

#endif
