// Support recovery when the degree bounds multiply past p - 1, so that no
// single Kronecker map keeps the exponents apart.  The probes
// f(alpha_1^k, ..., alpha_n^k) at a random point give the terms' values
// m_i = prod_j alpha_j^e_ij (the roots of their recurrence) and their
// weights c_i.  The variables are split into groups whose bounds do fit a
// Kronecker map each; the sequence scaled by beta_j = omega^(E_j) on the
// variables of one group has the weights c_i omega^(K_i) on the same
// nodes, so the ratio of the two weights gives K_i = sum e_ij E_j over that
// group by one logarithm, and its digits the group's exponents.  About
// 2t + m t probes for t terms and m groups.
#ifndef SPARSEINTERP_GROUP_SUPPORT_H
#define SPARSEINTERP_GROUP_SUPPORT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "blackbox.h"
#include "pipeline.h"
#include "poly.h"
#include "probe_runner.h"
#include "progress.h"

namespace si {

// The variables of positive degree (bound D_j >= 2), in order, split
// greedily into groups whose bounds multiply to at most p - 1.  Throws
// input_error naming the variable when one bound alone exceeds p - 1.
std::vector<std::vector<int>> group_variables(
    const std::vector<int64_t> &D, int64_t p,
    const std::vector<std::string> &names);

// Where the grouped recovery reports its steps and notes (the run's log).
class StepLog {
 public:
  virtual ~StepLog() = default;
  virtual void step(const std::string &name, const std::string &count,
                    double seconds) = 0;
  virtual void note(const std::string &text) = 0;
};

struct GroupedRun {
  const Options &opt;  // attempts, max_terms, progress_fd
  Random &rng;         // the shifts and the random points
  Progress *progress;
  StepLog &log;
  ProbeRunner &runner;  // the run's threads or ranks, which make the probes
  bool wall_clock;      // step times in wall time (else processor time)
};

struct GroupedSupport {
  std::vector<std::vector<Exponent>> exps;
  std::vector<int64_t> coeffs;  // residues modulo p
};

// The terms of the box modulo ctx's prime, under the exclusive bounds D;
// throws input_error as group_variables does, and failure after
// opt.attempts attempts (random point and shift) that each met a repeated
// or zero root, a scaled sequence that does not fit the nodes, a logarithm
// beyond its group's bounds, or exponents that do not give their node back.
GroupedSupport recover_grouped_support(const BlackBox &box,
                                       const PrimeContext &ctx,
                                       const std::vector<int64_t> &D,
                                       GroupedRun &run);

}  // namespace si

#endif
