// zpoly64.interpolate's bindings: the C interface of zpoly64/interp.h with
// the box a Python callable.  The run releases the GIL, and each call of
// the box takes it back, so that jobs > 1 threads can call it in turn.  An
// exception raised by the box is kept and raised again after the run, with
// its traceback; the box then fails at once on every other thread.
#include <pybind11/stl.h>
#include <string.h>
#include <zpoly64/interp.h>

#include <memory>
#include <string>
#include <vector>

#include "extension.h"

namespace zpy {

namespace {

struct PyBox {
  py::object f;    // f(points (count, nvars) int64, p) -> count int64 values
  py::object log;  // log(line) for each step line, or None
  std::unique_ptr<py::error_already_set> error;  // the first one raised
};

// A failing log cannot stop the run: its exception is raised after it.
void call_log(void *ctx, const char *line) {
  PyBox &box = *static_cast<PyBox *>(ctx);
  py::gil_scoped_acquire gil;
  if (box.error) return;
  try {
    box.log(py::str(line));
  } catch (py::error_already_set &e) {
    box.error.reset(new py::error_already_set(std::move(e)));
  }
}

int call_box(void *ctx, int64_t p, int nvars, int64_t count,
             const int64_t *points, int64_t *values) {
  PyBox &box = *static_cast<PyBox *>(ctx);
  py::gil_scoped_acquire gil;
  if (box.error) return 1;
  try {
    py::array_t<int64_t> x({(py::ssize_t)count, (py::ssize_t)nvars});
    memcpy(x.mutable_data(), points, sizeof(int64_t) * (size_t)(count * nvars));
    py::object r = box.f(x, p);
    auto v = py::array_t<int64_t, py::array::c_style>::ensure(r);
    if (!v || v.ndim() != 1 || v.shape(0) != count) {
      PyErr_SetString(PyExc_ValueError,
                      "the box must return one int64 value per point");
      throw py::error_already_set();
    }
    memcpy(values, v.data(), sizeof(int64_t) * (size_t)count);
    return 0;
  } catch (py::error_already_set &e) {
    box.error.reset(new py::error_already_set(std::move(e)));
    return 1;
  } catch (const std::exception &e) {
    // Nothing of C++ may cross the C interface: raised again as Python's.
    PyErr_SetString(PyExc_RuntimeError, e.what());
    box.error.reset(new py::error_already_set());
    return 1;
  }
}

struct RunArgs {
  int nvars;
  std::vector<int64_t> degrees;  // empty: none; one: for all
  int64_t primes, verify;
  uint64_t seed;
  int jobs;
  int64_t max_terms;
  int64_t min_batch;
};

zpi_options options_of(const RunArgs &a) {
  zpi_options opt;
  zpi_options_init(&opt);
  opt.nvars = a.nvars;
  if (a.degrees.size() == 1) opt.degree = a.degrees[0];
  if (a.degrees.size() > 1) {
    // The C interface reads nvars bounds: a box's count is the list's.
    if (opt.nvars == 0) opt.nvars = (int)a.degrees.size();
    if ((size_t)opt.nvars != a.degrees.size())
      throw py::value_error("degree: " + std::to_string(a.degrees.size()) +
                            " bounds for " + std::to_string(opt.nvars) +
                            " variables");
    opt.degrees = a.degrees.data();
  }
  opt.primes = a.primes;
  opt.verify = a.verify;
  opt.seed = a.seed;
  opt.jobs = a.jobs;
  opt.max_terms = a.max_terms;
  opt.min_batch = a.min_batch;
  return opt;
}

// (status, message, variables, [(coefficient text, exponents)], primes,
// verify prime); frees r.
py::tuple unpack(zpi_result *r) {
  std::unique_ptr<zpi_result, void (*)(zpi_result *)> own(r, zpi_result_free);
  py::list names, terms, primes;
  const int n = zpi_nvars(r);
  for (int j = 0; j < n; j++) names.append(zpi_variable(r, j));
  for (int64_t i = 0; i < zpi_nterms(r); i++) {
    const int64_t *e = zpi_exponents(r, i);
    py::tuple ex(n);
    for (int j = 0; j < n; j++) ex[(size_t)j] = py::int_(e[j]);
    terms.append(py::make_tuple(zpi_coefficient(r, i), ex));
  }
  for (int64_t i = 0; i < zpi_nprimes(r); i++)
    primes.append(py::int_(zpi_primes(r)[i]));
  return py::make_tuple(zpi_status(r), std::string(zpi_message(r)), names,
                        terms, primes, zpi_verify_prime(r));
}

// Runs start(&opt, &box) without the GIL; the box's or the log's exception
// first, else the result.
template <class Start>
py::tuple run(PyBox &box, const RunArgs &a, Start start) {
  zpi_options opt = options_of(a);
  if (!box.log.is_none()) {
    opt.log = call_log;
    opt.log_ctx = &box;
  }
  zpi_result *r;
  {
    py::gil_scoped_release release;
    r = start(opt);
  }
  if (box.error) {
    zpi_result_free(r);
    throw *box.error;
  }
  return unpack(r);
}

py::tuple interpolate(py::object f, py::object log, const RunArgs &a) {
  PyBox box{std::move(f), std::move(log), nullptr};
  return run(box, a, [&](const zpi_options &opt) {
    return zpi_interpolate(&opt, call_box, &box);
  });
}

py::tuple interpolate_box(const std::string &text, py::object log,
                          const RunArgs &a) {
  PyBox box{py::none(), std::move(log), nullptr};
  return run(box, a, [&](const zpi_options &opt) {
    return zpi_interpolate_box(text.c_str(), &opt);
  });
}

}  // namespace

void bind_interp(py::module_ &m) {
  m.def(
      "interpolate",
      [](py::object f, int nvars, std::vector<int64_t> degrees, int64_t primes,
         int64_t verify, uint64_t seed, int jobs, int64_t max_terms,
         int64_t min_batch, py::object log) {
        return interpolate(std::move(f), std::move(log),
                           RunArgs{nvars, std::move(degrees), primes, verify,
                                   seed, jobs, max_terms, min_batch});
      },
      py::arg("f"), py::arg("nvars"), py::arg("degrees"), py::arg("primes"),
      py::arg("verify"), py::arg("seed"), py::arg("jobs"), py::arg("max_terms"),
      py::arg("min_batch"), py::arg("log") = py::none());
  m.def(
      "interpolate_box",
      [](const std::string &box, int nvars, std::vector<int64_t> degrees,
         int64_t primes, int64_t verify, uint64_t seed, int jobs,
         int64_t max_terms, py::object log) {
        return interpolate_box(box, std::move(log),
                               RunArgs{nvars, std::move(degrees), primes,
                                       verify, seed, jobs, max_terms, 0});
      },
      py::arg("box"), py::arg("nvars"), py::arg("degrees"), py::arg("primes"),
      py::arg("verify"), py::arg("seed"), py::arg("jobs"), py::arg("max_terms"),
      py::arg("log") = py::none());
  py::dict codes;
  codes["ok"] = (int)ZPI_OK;
  codes["bad_input"] = (int)ZPI_BAD_INPUT;
  codes["failed"] = (int)ZPI_FAILED;
  codes["box_failed"] = (int)ZPI_BOX_FAILED;
  codes["out_of_memory"] = (int)ZPI_OUT_OF_MEMORY;
  m.attr("interp_status") = codes;
}

}  // namespace zpy
