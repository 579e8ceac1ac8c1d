// The black box of the library's C interface: the caller's batch callback,
// asked for whole runs of probes at once so that a callback into another
// language pays its call overhead per batch, not per point.
#ifndef SPARSEINTERP_CALLBACK_BOX_H
#define SPARSEINTERP_CALLBACK_BOX_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "blackbox.h"
#include "call_cost.h"
#include "error.h"

namespace si {

// values[i] = f(points[i nvars ..]) mod p for i < count; non-zero: failed.
using BatchEval = int (*)(void *ctx, int64_t p, int nvars, int64_t count,
                          const int64_t *points, int64_t *values);

// Variables x1 .. xn with unknown degree bounds (the run needs them given)
// and unknown term count.  Throws BoxFailure when the callback returns
// non-zero or a value outside [0, p).  A probe stream asks the callback for
// at least min_batch points a call (at most kCallbackBatch), keeping the
// probes past a request for the stream's next one: the early requests of a
// run are a few dozen probes each, and a callback into an interpreter
// pays more per call than per point.  min_batch 0 leaves the batch to the
// box: every call is timed, and the streams ask for what the costs so far
// make worth it (CallCost); 1 asks for exactly the probes requested.
// names: the variables' (nvars of them), or empty for x1 .. xn.
std::unique_ptr<BlackBox> make_callback_box(
    int nvars, BatchEval eval, void *ctx, int64_t min_batch = 0,
    std::vector<std::string> names = {});

}  // namespace si

#endif
