// Weak references to the exported routines, for the reliability tests and
// fuzz targets.  The families are written side by side, so a build may lack
// some of them for a while; with weak references such a build still links,
// an absent routine reads as a null address, and the code that exercises it
// is skipped (ZP_HAVE) instead of breaking the link of every other check.
// The scalar, one-word reciprocal and generator routines are always there
// and stay ordinary references.
#ifndef ZP_TEST_REL_WEAK_H
#define ZP_TEST_REL_WEAK_H

#include "zpoly64.h"

#pragma weak add128
#pragma weak sub128
#pragma weak mul128
#pragma weak fma128
#pragma weak fms128
#pragma weak add256
#pragma weak sub256
#pragma weak mul256
#pragma weak fma256
#pragma weak fms256
#pragma weak mul256i
#pragma weak div128
#pragma weak div256
#pragma weak div256i
#pragma weak mulmod128
#pragma weak mulmod128i
#pragma weak recip2
#pragma weak rec256
#pragma weak mulrec128
#pragma weak mulrec128i
#pragma weak vecfill64s
#pragma weak polcopy64s
#pragma weak vecprint64s
#pragma weak polprint64s
#pragma weak poleval64s
#pragma weak polmultieval64s
#pragma weak poladd64s
#pragma weak polsub64s
#pragma weak polmul64s
#pragma weak polsqr64s
#pragma weak poldiv64s
#pragma weak monic64s
#pragma weak polsubmul
#pragma weak polsubmulP
#pragma weak polgcd64s
#pragma weak polpowmod64s
#pragma weak polroots64s
#pragma weak polsplit64s
#pragma weak polLambda64s
#pragma weak BerlekampMassey64s
#pragma weak VandermondeSolve64s
#pragma weak poldiv164s
#pragma weak polmul164s
#pragma weak VSadd64s
#pragma weak VSsub64s
#pragma weak VSneg64s
#pragma weak VSmul64s

// A reference that the linker cannot drop: with only weak references an
// as-needed link would leave the library out and every routine would read
// as absent.
__attribute__((used)) static RECIP (*const zp_rel_anchor)(UINT64) = recip1;

// True when the library of this build defines the routine fn.
#define ZP_HAVE(fn) (&(fn) != nullptr)

#endif
