// sparseinterp over MPI ranks: the setup round (every rank reports whether
// it opened the box, and its threads), the run on rank 0, and the stop.
#include "mpi_cli.h"

#include <mpi.h>

#include <memory>
#include <new>

#include "cli.h"
#include "error.h"
#include "mpi_transport.h"

namespace si {

namespace {

using namespace program;

// What one rank made of the arguments.
struct Setup {
  Invocation inv;
  zpi_options opt;
  std::unique_ptr<OpenBox> box;
  int status = 0;    // 0, or the exit status of the error
  std::string text;  // the box's description, or the reason
};

void set_up(const std::vector<std::string> &args, ErrLog *log, Setup *s) {
  try {
    s->inv = parse_invocation(args);
    if (s->inv.help) return;
    s->inv.fill(&s->opt, s->inv.quiet ? nullptr : log);
    s->box.reset(new OpenBox(s->inv, s->opt));
    s->status = exit_status(zpi_box_status(s->box->get()));
    s->text = zpi_box_message(s->box->get());
  } catch (const Error &e) {
    s->status = e.status();
    s->text = e.message();
  } catch (const std::bad_alloc &) {
    s->status = kExitFailure;
    s->text = "out of memory";
  }
}

void send_setup(const Setup &s) {
  const int64_t head[2] = {s.status, s.inv.jobs};
  MPI_Send(head, 2, MPI_INT64_T, 0, kTagSetup, MPI_COMM_WORLD);
  MPI_Send(s.text.data(), (int)s.text.size(), MPI_CHAR, 0, kTagSetupText,
           MPI_COMM_WORLD);
}

struct Report {
  int status;
  int jobs;
  std::string text;
};

Report receive_setup(int from) {
  int64_t head[2];
  MPI_Recv(head, 2, MPI_INT64_T, from, kTagSetup, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  MPI_Status st;
  MPI_Probe(from, kTagSetupText, MPI_COMM_WORLD, &st);
  int len = 0;
  MPI_Get_count(&st, MPI_CHAR, &len);
  std::string text((size_t)len, '\0');
  MPI_Recv(&text[0], len, MPI_CHAR, from, kTagSetupText, MPI_COMM_WORLD,
           MPI_STATUS_IGNORE);
  return Report{(int)head[0], (int)head[1], text};
}

// Rank 0: the run once every rank has reported.
int lead(Setup &s, int ranks, std::ostream &out, ErrLog &log) {
  std::vector<Report> reports;
  for (int r = 1; r < ranks; r++) reports.push_back(receive_setup(r));
  try {
    if (s.status) return report_error(s.status, s.text, log.err);
    if (s.inv.help) {
      write_usage(out);
      return 0;
    }
    std::vector<int> widths;
    for (int r = 1; r < ranks; r++) {
      const Report &w = reports[(size_t)r - 1];
      if (w.status)
        return report_error(
            w.status, "rank " + std::to_string(r) + ": " + w.text, log.err);
      if (w.text != s.text)
        return report_error(kExitUsage,
                            "rank " + std::to_string(r) + " built " + w.text +
                                ", rank 0 " + s.text,
                            log.err);
      widths.push_back(w.jobs);
    }
    MpiTransport transport(widths);
    if (ranks > 1) s.opt.transport = transport.get();
    RunResult r(zpi_run(s.box->get(), &s.opt));
    log.end_line();
    if (zpi_status(r.get()) != ZPI_OK)
      return report_error(exit_status(zpi_status(r.get())),
                          zpi_message(r.get()), log.err);
    write_result(s.inv, r.get(), out, s.inv.quiet ? nullptr : &log);
    return 0;
  } catch (const Error &e) {
    log.end_line();
    return report_error(e.status(), e.message(), log.err);
  } catch (const std::bad_alloc &) {
    log.end_line();
    log.err << "sparseinterp: out of memory\n";
    return kExitFailure;
  }
}

}  // namespace

int run_cli_mpi(const std::vector<std::string> &args, std::ostream &out,
                std::ostream &err, bool err_is_terminal) {
  // Threads probe, but only this one calls MPI.
  int provided = 0;
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  int status = 0;
  try {
    program::ErrLog log{err, err_is_terminal};
    Setup s;
    if (rank == 0) {
      set_up(args, &log, &s);
      status = lead(s, ranks, out, log);
      stop_workers(ranks);
    } else {
      // Nothing from a worker reaches the streams: its reasons go to rank 0.
      set_up(args, nullptr, &s);
      send_setup(s);
      serve_requests(s.box ? s.box->get() : nullptr);
    }
  } catch (...) {
    // Nothing else can end the other ranks: a rank here failed outside any
    // request, with no way left to report it.
    err << "sparseinterp: rank " << rank << ": unexpected failure\n";
    MPI_Abort(MPI_COMM_WORLD, kExitFailure);
  }
  MPI_Finalize();
  return status;
}

}  // namespace si
