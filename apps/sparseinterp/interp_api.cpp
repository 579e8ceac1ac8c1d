// The C interface of libzpoly64interp (include/zpoly64/interp.h): options
// checked and turned into a run of the pipeline, every exception caught and
// turned into a status and a message.
#include <gmp.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "callback_box.h"
#include "cmd_box.h"
#include "error.h"
#include "line_sink.h"
#include "pipeline.h"
#include "transport_runner.h"
#include "zpoly64/interp.h"

// Puts the interpolation pipeline behind two opaque handles, a box and a result, each with its own
// status and message. open_box builds a box and checks the options against its variable count;
// run_box turns the options of that run into pipeline options, calls si::interpolate and copies
// the polynomial into a result. The one-call forms open, run and free through run_once. A box that
// failed to open is still a handle, and running it passes its status and message on to the result.
// Names, exponents and coefficients read from a result point into it, so they last until it is
// freed.
struct zpi_result {
  int status = ZPI_OK;
  std::string message;
  int nvars = 0;
  std::vector<std::string> names;
  std::vector<int64_t> exponents;  // nterms rows of nvars
  // The term count everywhere is coeffs.size(); big holds the same coefficients index for index,
  // as numbers for zpi_coefficient_mpz.
  std::vector<std::string> coeffs;
  std::vector<si::Big> big;
  std::vector<int64_t> primes;
  int64_t verify_prime = 0;
};

struct zpi_box {
  int status = ZPI_OK;
  std::string message;  // the description, or the reason
  std::unique_ptr<si::BlackBox> box;
  // Taken from the options at opening and used by zpi_box_answer alone; a run takes the jobs of
  // its own options.
  int jobs = 1;
  // Declared after box, so it is destroyed before the box it was built on.
  std::unique_ptr<si::ThreadProbeRunner> answers;  // made on first request
};

namespace {

// Handed out when even a result or a box cannot be allocated; never freed.
template <class T>
T *out_of_memory() {
  // The object is static, so handing it out needs no allocation for the handle itself. There is
  // one per type, shared by all callers, and the free functions recognise it by its address.
  static T *x = [] {
    static T v;
    v.status = ZPI_OUT_OF_MEMORY;
    v.message = "out of memory";
    return &v;
  }();
  return x;
}

// Catches a caller whose zpi_options has another layout, so it has to run before any other field
// is read.
void check_size(const zpi_options &o) {
  if (o.size != sizeof(zpi_options))
    throw si::input_error("options: size " + std::to_string(o.size) +
                          ", expected " + std::to_string(sizeof(zpi_options)) +
                          " (set by zpi_options_init)");
}

// Runs twice in a box's life: open_box calls it without streams and drops the result, just for the
// checks, and run_box calls it again because a run may bring different options.
si::Options make_options(const zpi_options &o, int nvars, std::ostream *log,
                         std::ostream *progress) {
  check_size(o);
  si::Options opt;
  opt.nprimes = o.primes == 0 ? si::kAutoPrimes : o.primes;
  if (o.primes < 0)
    throw si::input_error("primes: expected 0 (auto) or a count from 1 to " +
                          std::to_string(si::kMaxPrimes));
  // A positive count with a NULL list is refused here, before assign() reads through the pointer.
  if (o.nprime_list < 0 || o.nprime_list > si::kMaxPrimes ||
      (o.nprime_list > 0 && !o.prime_list))
    throw si::input_error("prime_list: expected from 0 to " +
                          std::to_string(si::kMaxPrimes) + " primes");
  if (o.nprime_list > 0)
    opt.primes.assign(o.prime_list, o.prime_list + o.nprime_list);
  opt.verify = o.verify;
  opt.seed = o.seed;
  opt.jobs = o.jobs;
  opt.max_terms = o.max_terms;
  if (o.degrees) {
    // An ndegrees of 0 means one bound per variable: for a box of 3 variables it copies 3 values,
    // while ndegrees 1 copies a single one. The range test comes before assign(), which reads k
    // values from the caller's array. When degrees is given, degree is ignored.
    const int64_t k = o.ndegrees == 0 ? nvars : o.ndegrees;
    if (k < 1 || k > si::kMaxCmdVariables)
      throw si::input_error("ndegrees: expected 0, 1 or the box's " +
                            std::to_string(nvars) + " variables");
    opt.degree.assign(o.degrees, o.degrees + k);
  } else if (o.degree >= 0) {
    // A degree of 0 is a real bound, which is why -1 marks "not given"; in that case opt.degree
    // stays empty.
    opt.degree.push_back(o.degree);
  } else if (o.degree != -1) {
    throw si::input_error(
        "degree: expected -1 (the box's own) or a bound "
        "from 0 to 2^62 - 1");
  }
  opt.log = log;
  opt.progress_log = progress;
  opt.root_lines_on_log = true;
  si::check_options(opt, nvars);
  return opt;
}

// opt.names, or x1 .. xn when NULL, checked as the program's --vars.
std::vector<std::string> variable_names(const zpi_options &o) {
  // Bounds the loop below, which reads nvars pointers from the caller's array.
  if (o.nvars < 1 || o.nvars > si::kMaxCmdVariables)
    throw si::input_error("nvars: the box needs from 1 to " +
                          std::to_string(si::kMaxCmdVariables) +
                          " variables, found " + std::to_string(o.nvars));
  if (!o.names) return si::parse_vars(std::to_string(o.nvars));
  std::string list;
  for (int j = 0; j < o.nvars; j++) {
    if (!o.names[j]) throw si::input_error("names: fewer than nvars names");
    // Joined with commas so that parse_vars checks both forms: the names a and b become "a,b", and
    // without names a count of 3 is passed as "3".
    list += (j ? "," : "") + std::string(o.names[j]);
  }
  return si::parse_vars(list);
}

si::CmdBoxConfig cmd_config(std::vector<std::string> argv,
                            const zpi_options &o) {
  if (!o.degrees && o.degree < 0)
    throw si::input_error("degree: a cmd: box needs its degree bounds");
  si::CmdBoxConfig cfg;
  cfg.argv = std::move(argv);
  if (cfg.argv.empty()) throw si::input_error("cmd: the program is missing");
  cfg.names = variable_names(o);
  // 0 keeps the timeout that CmdBoxConfig starts with.
  if (o.box_timeout != 0) {
    if (!(o.box_timeout > 0 && o.box_timeout <= si::kMaxBoxTimeout))
      throw si::input_error(
          "box_timeout: expected 0 or a positive number of seconds up to "
          "1000000");
    cfg.timeout = o.box_timeout;
  }
  return cfg;
}

// "cmd:PROGRAM ARG...": the words split at blanks.
std::unique_ptr<si::BlackBox> make_cmd(const std::string &text,
                                       const zpi_options &o) {
  std::vector<std::string> argv;
  std::istringstream words(text);
  // Quotes have no meaning here: prog 'a b' gives the three words prog, 'a and b'. An argument
  // with a blank in it has to go through zpi_box_command.
  for (std::string w; words >> w;) argv.push_back(w);
  return si::make_cmd_box(cmd_config(std::move(argv), o));
}

std::unique_ptr<si::BlackBox> make_text_box(const char *box,
                                            const zpi_options &o) {
  if (!box) throw si::input_error("box: NULL");
  const std::string text = box;
  // compare() stops at the end of the text, so one shorter than four characters simply does not
  // match.
  if (text.compare(0, 4, "cmd:") == 0) return make_cmd(text.substr(4), o);
  return si::make_blackbox(text);
}

void fill_result(zpi_result &r, const si::Result &res, int64_t verify) {
  const si::Poly &f = res.poly;
  r.nvars = (int)f.names.size();
  r.names = f.names;
  for (const si::Term &t : f.terms) {
    // Appends one row per term, in the order of f.names; zpi_exponents finds a row by
    // multiplication and relies on each having exactly nvars entries.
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

// Runs body(), turning what it throws into a status and a message.
template <class Body>
void guarded(int *status, std::string *message, Body body) {
  // When body returns normally, status and message are left as they are, so a body may set them
  // itself, as run_box does. The order of the handlers matters: std::exception would also take
  // bad_alloc if it came first.
  try {
    body();
  } catch (const si::BoxFailure &e) {
    *status = ZPI_BOX_FAILED;
    *message = si::printable(e.message());
  } catch (const si::Error &e) {
    *status = e.status() == si::kExitUsage ? ZPI_BAD_INPUT : ZPI_FAILED;
    *message = si::printable(e.message());
  } catch (const std::bad_alloc &) {
    *status = ZPI_OUT_OF_MEMORY;
    *message = "out of memory";
  } catch (const std::exception &e) {
    *status = ZPI_FAILED;
    *message = e.what();
  } catch (...) {
    *status = ZPI_FAILED;
    *message = "unexpected failure";
  }
}

// Opens a box made by make_box() and checks the options against it.
template <class MakeBox>
zpi_box *open_box(const zpi_options *o, MakeBox make_box) {
  // The nothrow form gives a null pointer instead of an exception, so the caller receives a handle
  // with a status even when memory runs out.
  zpi_box *b = new (std::nothrow) zpi_box;
  if (!b) return out_of_memory<zpi_box>();
  guarded(&b->status, &b->message, [&] {
    if (!o) throw si::input_error("options: NULL");
    // Comes before make_box(), which already reads the other option fields.
    check_size(*o);
    b->box = make_box();
    const int n = b->box->nvars();
    // An nvars of 0 means the caller leaves the count to the box.
    if (o->nvars != 0 && o->nvars != n)
      throw si::input_error("nvars: " + std::to_string(o->nvars) +
                            ", but the box has " + std::to_string(n) +
                            " variables");
    make_options(*o, n, nullptr, nullptr);
    b->jobs = o->jobs;
    b->message = b->box->describe() + " in " + std::to_string(n) + " variables";
  });
  // The box may already exist when a later check fails, for example 3 variables against an nvars
  // of 2. Dropping it keeps the rule that box is set only when the status is ZPI_OK, on which
  // zpi_box_nvars and zpi_box_answer depend.
  if (b->status != ZPI_OK) b->box.reset();
  return b;
}

zpi_result *run_box(zpi_box *b, const zpi_options *o) {
  zpi_result *r = new (std::nothrow) zpi_result;
  if (!r) return out_of_memory<zpi_result>();
  guarded(&r->status, &r->message, [&] {
    if (!b) throw si::input_error("box: NULL");
    if (!o) throw si::input_error("options: NULL");
    // Returning normally keeps the box's own status, where a throw would have it replaced by one
    // of guarded's.
    if (b->status != ZPI_OK) {
      r->status = b->status;
      r->message = b->message;
      return;
    }
    // Shared by both buffers, so the log and progress callbacks never run at the same time. It is
    // declared first because the buffers' destructors lock it to write out an unfinished line,
    // which also happens when the run throws.
    std::mutex lines;
    si::LineBuf buf(o->log, o->log_ctx, o->log_file, &lines);
    si::LineBuf progress_buf(o->progress, o->log_ctx, nullptr, &lines);
    std::ostream log(&buf), progress(&progress_buf);
    const bool logging = o->log || o->log_file;
    const si::BlackBox &box = *b->box;
    si::Options opt = make_options(*o, box.nvars(), logging ? &log : nullptr,
                                   o->progress ? &progress : nullptr);
    // Declared outside the if because opt.runner only borrows the pointer, and the runner has to
    // live until interpolate returns.
    std::unique_ptr<si::TransportProbeRunner> spread;
    if (o->transport) {
      spread.reset(new si::TransportProbeRunner(box, opt.jobs, *o->transport));
      opt.runner = spread.get();
    }
    si::Result res = si::interpolate(box, opt);
    log.flush();
    fill_result(*r, res, opt.verify);
  });
  // A failure while fill_result is copying could leave some of the terms behind; clearing them
  // makes zpi_nterms give 0 and has_term refuse every index.
  if (r->status != ZPI_OK) {
    r->exponents.clear();
    r->coeffs.clear();
    r->big.clear();
  }
  return r;
}

// Runs a box just opened and frees it.
zpi_result *run_once(zpi_box *b, const zpi_options *o) {
  // The result holds copies of all it needs, the reason of a failed opening included, so the box
  // can go at once.
  zpi_result *r = run_box(b, o);
  zpi_box_free(b);
  return r;
}

void copy_reason(const std::string &msg, char *why, size_t size) {
  // A size of 0 has to be caught here, since size - 1 would wrap around. With a size of 8, a
  // longer message is cut to 7 characters and the terminating zero.
  if (!why || size == 0) return;
  const size_t n = msg.size() < size - 1 ? msg.size() : size - 1;
  memcpy(why, msg.data(), n);
  why[n] = '\0';
}

bool has_term(const zpi_result *r, int64_t i) {
  return r && i >= 0 && i < (int64_t)r->coeffs.size();
}

}  // namespace

extern "C" {

// Wipes the whole struct, so it has to be called before the caller sets any field; it also stores
// the size that check_size compares.
ZPI_API void zpi_options_init(zpi_options *opt) {
  if (!opt) return;
  memset(opt, 0, sizeof *opt);
  // Defaults are read from si::Options, so the C interface follows the pipeline's when those
  // change.
  const si::Options d;
  opt->size = sizeof *opt;
  opt->degree = -1;
  opt->primes = 0;
  opt->verify = d.verify;
  opt->seed = d.seed;
  opt->jobs = 1;
  opt->max_terms = d.max_terms;
}

ZPI_API zpi_box *zpi_box_callback(zpi_eval_fn eval, void *ctx,
                                  const zpi_options *opt) {
  return open_box(opt, [&]() -> std::unique_ptr<si::BlackBox> {
    if (!eval) throw si::input_error("eval: NULL callback");
    // variable_names makes the same check, but it is called only when names are given. Reading opt
    // is fine here because open_box has refused NULL options before this body runs.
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
    return si::make_callback_box(
        opt->nvars, eval, ctx, opt->min_batch,
        opt->names ? variable_names(*opt) : std::vector<std::string>());
  });
}

ZPI_API zpi_result *zpi_interpolate(const zpi_options *opt, zpi_eval_fn eval,
                                    void *ctx) {
  return run_once(zpi_box_callback(eval, ctx, opt), opt);
}

ZPI_API zpi_result *zpi_interpolate_box(const char *box,
                                        const zpi_options *opt) {
  return run_once(zpi_box_open(box, opt), opt);
}

ZPI_API zpi_box *zpi_box_open(const char *box, const zpi_options *opt) {
  return open_box(opt, [&] { return make_text_box(box, *opt); });
}

ZPI_API zpi_box *zpi_box_command(const char *const *argv,
                                 const zpi_options *opt) {
  return open_box(opt, [&] {
    if (!argv || !argv[0]) throw si::input_error("argv: no program");
    std::vector<std::string> words;
    // argv must end with a NULL pointer. Each word is passed on unsplit, blanks included.
    for (const char *const *a = argv; *a; a++) words.push_back(*a);
    return si::make_cmd_box(cmd_config(std::move(words), *opt));
  });
}

ZPI_API int zpi_box_status(const zpi_box *b) {
  return b ? b->status : ZPI_BAD_INPUT;
}
ZPI_API const char *zpi_box_message(const zpi_box *b) {
  return b ? b->message.c_str() : "box: NULL";
}
ZPI_API int zpi_box_nvars(const zpi_box *b) {
  return b && b->box ? b->box->nvars() : 0;
}

ZPI_API zpi_result *zpi_run(zpi_box *b, const zpi_options *opt) {
  return run_box(b, opt);
}

ZPI_API int64_t zpi_request_count(const int64_t *words, int64_t nwords) {
  return si::request_count(words, nwords);
}

// Serves the receiving end of a transport. The caller provides room in values for
// zpi_request_count(words, nwords) entries, and why is written only on failure.
ZPI_API int zpi_box_answer(zpi_box *b, const int64_t *words, int64_t nwords,
                           int64_t *values, char *why, size_t why_size) {
  int status = ZPI_OK;
  std::string message;
  guarded(&status, &message, [&] {
    if (!b || !b->box) throw si::failure("no black box here");
    // NULL is accepted when the request yields no values.
    if (!values && si::request_count(words, nwords) > 0)
      throw si::input_error("values: NULL");
    // Made on the first request and kept for later ones. No lock guards this step, so calls on the
    // same box must not overlap.
    if (!b->answers)
      b->answers.reset(new si::ThreadProbeRunner(*b->box, b->jobs));
    si::answer_request(*b->box, *b->answers, words, nwords, values);
  });
  if (status != ZPI_OK) copy_reason(message, why, why_size);
  return status;
}

ZPI_API void zpi_box_free(zpi_box *b) {
  // The shared out-of-memory object is static and must not reach delete; NULL is ignored.
  if (b && b != out_of_memory<zpi_box>()) delete b;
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
  // Rows lie end to end: with 3 variables, term 2 starts at index 6.
  return has_term(r, i) ? r->exponents.data() + i * r->nvars : nullptr;
}
ZPI_API const char *zpi_coefficient(const zpi_result *r, int64_t i) {
  return has_term(r, i) ? r->coeffs[(size_t)i].c_str() : nullptr;
}
ZPI_API int zpi_coefficient_mpz(const zpi_result *r, int64_t i, mpz_t out) {
  if (!has_term(r, i)) return -1;
  // Copies the value into out, which the caller must have initialised with mpz_init; for an index
  // out of range out is left untouched.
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
  if (r && r != out_of_memory<zpi_result>()) delete r;
}

}  // extern "C"
