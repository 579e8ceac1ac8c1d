// The cost of the cmd: protocol: probes of examples/boxes/terms_box.c
// through cmd: against the built-in terms: box on the same polynomial, in
// wall time (the box is another process), the best of several runs.  The
// difference per point is the protocol's overhead (formatting, pipes,
// parsing on both sides) plus the box's own evaluation; the target is below
// 1000 ns.  A second row does the same for f = x1, where the evaluation is
// nothing and the protocol is all.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "blackbox.h"
#include "cmd_box.h"
#include "pipeline.h"

using namespace si;

namespace {

constexpr int kPoints = 200000, kChunk = 4096, kRuns = 5;

double seconds_per_point(const BlackBox &box, const std::vector<int64_t> &alpha,
                         const Mod &P, std::vector<int64_t> *out) {
  double best = 1e30;
  out->assign(kPoints, 0);
  for (int r = 0; r < kRuns; r++) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<ProbeStream> s = box.probes(alpha.data(), 1, P);
    for (int done = 0; done < kPoints; done += kChunk)
      s->next(out->data() + done, std::min(kChunk, kPoints - done));
    const std::chrono::duration<double> dt =
        std::chrono::steady_clock::now() - t0;
    best = std::min(best, dt.count());
  }
  return best / kPoints;
}

// One row: the polynomial of `terms` (a terms file's text) both ways.
void row(const char *what, const std::string &terms) {
  char path[] = "/tmp/bench_cmd_box_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, terms.data(), terms.size()) != (ssize_t)terms.size())
    abort();
  close(fd);
  const Poly f = read_terms_file(path);
  std::unique_ptr<BlackBox> builtin = make_terms_box(f, "terms");
  CmdBoxConfig c;
  c.argv = {TERMS_BOX_BIN, path};
  c.names = f.names;
  std::unique_ptr<BlackBox> cmd = make_cmd_box(c);
  const Mod P(kDefaultPrime);
  Random rng(42);
  std::vector<int64_t> alpha(f.names.size()), a, b;
  for (int64_t &x : alpha) x = 2 + rng.below(P.m() - 2);
  const double t_builtin = seconds_per_point(*builtin, alpha, P, &a);
  const double t_cmd = seconds_per_point(*cmd, alpha, P, &b);
  unlink(path);
  if (a != b) {
    printf("%s: the two boxes disagree\n", what);
    exit(1);
  }
  printf(
      "%-28s terms: %8.1f ns/point   cmd: %8.1f ns/point   overhead: %8.1f "
      "ns/point\n",
      what, 1e9 * t_builtin, 1e9 * t_cmd, 1e9 * (t_cmd - t_builtin));
}

}  // namespace

int main() {
  // 20 terms in 3 variables, exponents below 8, coefficients up to 2^60.
  Random rng(7);
  std::string terms;
  for (int k = 0; k < 20; k++) {
    terms += std::to_string((int64_t)(rng.next() >> 4) - (INT64_C(1) << 59));
    for (int j = 0; j < 3; j++) terms += " " + std::to_string(rng.below(8));
    terms += "\n";
  }
  printf("%d probes, best of %d runs, wall time\n", kPoints, kRuns);
  row("20 terms, 3 variables", terms);
  row("f = x1 (protocol alone)", "1 1\n");
  return 0;
}
