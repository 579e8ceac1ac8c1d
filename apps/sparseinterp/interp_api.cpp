// The C interface of libzpoly64interp (include/zpoly64/interp.h): options
// checked and turned into a run of the pipeline, every exception caught and
// turned into a status and a message.
#include <gmp.h>
#include <string.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "callback_box.h"
#include "cmd_box.h"
#include "error.h"
#include "line_sink.h"
#include "pipeline.h"
#include "zpoly64/interp.h"

struct zpi_result {
  int status = ZPI_OK;
  std::string message;
  int nvars = 0;
  std::vector<std::string> names;
  std::vector<int64_t> exponents;  // nterms rows of nvars
  std::vector<std::string> coeffs;
  std::vector<si::Big> big;
  std::vector<int64_t> primes;
  int64_t verify_prime = 0;
};

namespace {

// Handed out when even the result cannot be allocated; never freed.
zpi_result *out_of_memory_result() {
  static zpi_result *r = [] {
    static zpi_result res;
    res.status = ZPI_OUT_OF_MEMORY;
    res.message = "out of memory";
    return &res;
  }();
  return r;
}

si::Options make_options(const zpi_options &o, int nvars, std::ostream *log) {
  si::Options opt;
  opt.nprimes = o.primes == 0 ? si::kAutoPrimes : o.primes;
  if (o.primes < 0)
    throw si::input_error("primes: expected 0 (auto) or a count from 1 to " +
                          std::to_string(si::kMaxPrimes));
  opt.verify = o.verify;
  opt.seed = o.seed;
  opt.jobs = o.jobs;
  opt.max_terms = o.max_terms;
  if (o.degrees) {
    opt.degree.assign(o.degrees, o.degrees + nvars);
  } else if (o.degree >= 0) {
    opt.degree.push_back(o.degree);
  } else if (o.degree != -1) {
    throw si::input_error(
        "degree: expected -1 (the box's own) or a bound "
        "from 0 to 2^62 - 1");
  }
  opt.log = log;
  si::check_options(opt, nvars);
  return opt;
}

// "cmd:PROGRAM ARG...": the words split at blanks, opt.nvars variables.
std::unique_ptr<si::BlackBox> make_cmd(const std::string &text,
                                       const zpi_options &o) {
  si::CmdBoxConfig cfg;
  std::istringstream words(text);
  for (std::string w; words >> w;) cfg.argv.push_back(w);
  if (cfg.argv.empty()) throw si::input_error("cmd: the program is missing");
  if (o.nvars < 1 || o.nvars > si::kMaxCmdVariables)
    throw si::input_error("nvars: a cmd: box needs from 1 to " +
                          std::to_string(si::kMaxCmdVariables) + " variables");
  cfg.names = si::parse_vars(std::to_string(o.nvars));
  return si::make_cmd_box(cfg);
}

void fill_result(zpi_result &r, const si::Result &res, int64_t verify) {
  const si::Poly &f = res.poly;
  r.nvars = (int)f.names.size();
  r.names = f.names;
  for (const si::Term &t : f.terms) {
    for (si::Exponent e : t.e) r.exponents.push_back((int64_t)e);
    r.coeffs.push_back(t.c.str());
    r.big.push_back(t.c);
  }
  r.primes = res.primes;
  r.verify_prime = res.verify_prime;
  r.message = std::to_string(f.terms.size()) + " terms from " +
              std::to_string(res.primes.size()) + " primes, " +
              (verify > 0 ? "verified at " + std::to_string(verify) + " points"
                          : std::string("not verified"));
}

// Runs one interpolation; the box is made by make_box(nvars of the run).
template <class MakeBox>
zpi_result *run(const zpi_options *o, MakeBox make_box) {
  zpi_result *r = new (std::nothrow) zpi_result;
  if (!r) return out_of_memory_result();
  try {
    if (!o) throw si::input_error("options: NULL");
    si::LineBuf buf(o->log, o->log_ctx, o->log_file);
    std::ostream log(&buf);
    std::unique_ptr<si::BlackBox> box = make_box();
    if (o->nvars != 0 && o->nvars != box->nvars())
      throw si::input_error("nvars: " + std::to_string(o->nvars) +
                            ", but the box has " +
                            std::to_string(box->nvars()) + " variables");
    const bool logging = o->log || o->log_file;
    si::Options opt = make_options(*o, box->nvars(), logging ? &log : nullptr);
    si::Result res = si::interpolate(*box, opt);
    log.flush();
    fill_result(*r, res, opt.verify);
  } catch (const si::BoxFailure &e) {
    r->status = ZPI_BOX_FAILED;
    r->message = si::printable(e.message());
  } catch (const si::Error &e) {
    r->status = e.status() == si::kExitUsage ? ZPI_BAD_INPUT : ZPI_FAILED;
    r->message = si::printable(e.message());
  } catch (const std::bad_alloc &) {
    r->status = ZPI_OUT_OF_MEMORY;
    r->message = "out of memory";
  } catch (const std::exception &e) {
    r->status = ZPI_FAILED;
    r->message = e.what();
  } catch (...) {
    r->status = ZPI_FAILED;
    r->message = "unexpected failure";
  }
  if (r->status != ZPI_OK) {
    r->exponents.clear();
    r->coeffs.clear();
    r->big.clear();
  }
  return r;
}

bool has_term(const zpi_result *r, int64_t i) {
  return r && i >= 0 && i < (int64_t)r->coeffs.size();
}

}  // namespace

extern "C" {

ZPI_API void zpi_options_init(zpi_options *opt) {
  if (!opt) return;
  memset(opt, 0, sizeof *opt);
  const si::Options d;
  opt->degree = -1;
  opt->primes = 0;
  opt->verify = d.verify;
  opt->seed = d.seed;
  opt->jobs = 1;
  opt->max_terms = d.max_terms;
}

ZPI_API zpi_result *zpi_interpolate(const zpi_options *opt, zpi_eval_fn eval,
                                    void *ctx) {
  return run(opt, [&]() -> std::unique_ptr<si::BlackBox> {
    if (!eval) throw si::input_error("eval: NULL callback");
    if (opt->nvars < 1 || opt->nvars > si::kMaxCmdVariables)
      throw si::input_error("nvars: a callback box needs from 1 to " +
                            std::to_string(si::kMaxCmdVariables) +
                            " variables, found " + std::to_string(opt->nvars));
    if (!opt->degrees && opt->degree < 0)
      throw si::input_error(
          "degree: a callback box needs its degree bounds (degree or "
          "degrees)");
    if (opt->min_batch < 0 || opt->min_batch > si::kCallbackBatch)
      throw si::input_error("min_batch: expected a count from 0 to " +
                            std::to_string(si::kCallbackBatch));
    return si::make_callback_box(opt->nvars, eval, ctx, opt->min_batch);
  });
}

ZPI_API zpi_result *zpi_interpolate_box(const char *box,
                                        const zpi_options *opt) {
  return run(opt, [&]() -> std::unique_ptr<si::BlackBox> {
    if (!box) throw si::input_error("box: NULL");
    const std::string text = box;
    if (text.compare(0, 4, "cmd:") == 0) {
      if (!opt->degrees && opt->degree < 0)
        throw si::input_error("degree: a cmd: box needs its degree bounds");
      return make_cmd(text.substr(4), *opt);
    }
    return si::make_blackbox(text);
  });
}

ZPI_API int zpi_status(const zpi_result *r) {
  return r ? r->status : ZPI_BAD_INPUT;
}
ZPI_API const char *zpi_message(const zpi_result *r) {
  return r ? r->message.c_str() : "result: NULL";
}
ZPI_API int64_t zpi_nterms(const zpi_result *r) {
  return r ? (int64_t)r->coeffs.size() : 0;
}
ZPI_API int zpi_nvars(const zpi_result *r) { return r ? r->nvars : 0; }
ZPI_API const char *zpi_variable(const zpi_result *r, int j) {
  return r && j >= 0 && j < r->nvars ? r->names[(size_t)j].c_str() : nullptr;
}
ZPI_API const int64_t *zpi_exponents(const zpi_result *r, int64_t i) {
  return has_term(r, i) ? r->exponents.data() + i * r->nvars : nullptr;
}
ZPI_API const char *zpi_coefficient(const zpi_result *r, int64_t i) {
  return has_term(r, i) ? r->coeffs[(size_t)i].c_str() : nullptr;
}
ZPI_API int zpi_coefficient_mpz(const zpi_result *r, int64_t i, mpz_t out) {
  if (!has_term(r, i)) return -1;
  mpz_set(out, r->big[(size_t)i].get());
  return 0;
}
ZPI_API int64_t zpi_nprimes(const zpi_result *r) {
  return r ? (int64_t)r->primes.size() : 0;
}
ZPI_API const int64_t *zpi_primes(const zpi_result *r) {
  return r ? r->primes.data() : nullptr;
}
ZPI_API int64_t zpi_verify_prime(const zpi_result *r) {
  return r ? r->verify_prime : 0;
}
ZPI_API void zpi_result_free(zpi_result *r) {
  if (r && r != out_of_memory_result()) delete r;
}

}  // extern "C"
