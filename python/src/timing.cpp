// A C loop over polmul64s_scr for the benchmark: the cost of the bare
// library call, measured in the same process as Poly's product, on the
// same operands.
#include <zpoly64.h>

#include <chrono>
#include <vector>

#include "extension.h"

namespace zpy {

namespace {

double time_polmul(const Coeffs &A, const Coeffs &B, int64_t p, int repeat) {
  check_modulus(p);
  int dA = degree_of(A), dB = degree_of(B);
  if (dA < 0 || dB < 0 || repeat < 1) {
    throw py::value_error("time_polmul needs nonzero operands and repeat >= 1");
  }
  std::vector<int64_t> C(static_cast<size_t>(dA) + dB + 1);
  std::vector<int64_t> W(static_cast<size_t>(polmul64s_itch(dA, dB)));
  py::gil_scoped_release release;
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repeat; r++) {
    polmul64s_scr(A.data(), B.data(), C.data(), dA, dB, p, W.data());
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / repeat;
}

}  // namespace

void bind_timing(py::module_ &m) {
  m.def("time_polmul", &time_polmul, py::arg("a"), py::arg("b"), py::arg("p"),
        py::arg("repeat"),
        "Seconds per polmul64s_scr(a, b) call, over `repeat` calls in a C "
        "loop with preallocated result and scratch.");
}

}  // namespace zpy
