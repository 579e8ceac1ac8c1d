// sparseinterp over MPI ranks: the setup round (every rank reports whether
// it built the box, and its threads), the run on rank 0, and the stop.
#include "mpi_cli.h"

#include <mpi.h>

#include <memory>
#include <new>
#include <sstream>

#include "cli.h"
#include "error.h"
#include "mpi_transport.h"

namespace si {

namespace {

// What one rank made of the arguments.
struct Setup {
  Invocation inv;
  std::unique_ptr<BlackBox> box;
  int status = 0;    // 0, or the exit status of the error
  std::string text;  // the box's description, or the reason
};

Setup set_up(const std::vector<std::string> &args, std::ostream &err,
             int progress_fd) {
  Setup s;
  try {
    s.inv = parse_invocation(args, err, progress_fd);
    if (s.inv.help) return s;
    s.box = make_box(s.inv);
    check_options(s.inv.opt, s.box->nvars());
    s.text = s.box->describe() + " in " + std::to_string(s.box->nvars()) +
             " variables";
  } catch (const Error &e) {
    s.status = e.status();
    s.text = e.message();
    s.box.reset();
  } catch (const std::bad_alloc &) {
    s.status = kExitFailure;
    s.text = "out of memory";
    s.box.reset();
  }
  return s;
}

void send_setup(const Setup &s) {
  const int64_t head[2] = {s.status, s.inv.opt.jobs};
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
int lead(Setup &s, int ranks, std::ostream &out, std::ostream &err) {
  std::vector<Report> reports;
  for (int r = 1; r < ranks; r++) reports.push_back(receive_setup(r));
  try {
    if (s.status) throw Error(s.status, s.text);
    if (s.inv.help) {
      write_usage(out);
      return 0;
    }
    std::vector<int> widths = {s.inv.opt.jobs};
    for (int r = 1; r < ranks; r++) {
      const Report &w = reports[(size_t)r - 1];
      if (w.status)
        throw Error(w.status, "rank " + std::to_string(r) + ": " + w.text);
      if (w.text != s.text)
        throw input_error("rank " + std::to_string(r) + " built " + w.text +
                          ", rank 0 " + s.text);
      widths.push_back(w.jobs);
    }
    MpiProbeRunner runner(*s.box, widths);
    s.inv.opt.runner = &runner;
    run_invocation(s.inv, *s.box, out);
    return 0;
  } catch (const Error &e) {
    return report_error(e, err);
  } catch (const std::bad_alloc &) {
    err << "sparseinterp: out of memory\n";
    return kExitFailure;
  }
}

}  // namespace

int run_cli_mpi(const std::vector<std::string> &args, std::ostream &out,
                std::ostream &err, int progress_fd) {
  // Threads probe, but only this one calls MPI.
  int provided = 0;
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  int status = 0;
  try {
    if (rank == 0) {
      Setup s = set_up(args, err, progress_fd);
      status = lead(s, ranks, out, err);
      stop_workers(ranks);
    } else {
      // Nothing from a worker reaches the streams: its reasons go to rank 0.
      std::ostringstream quiet;
      Setup s = set_up(args, quiet, -1);
      s.inv.opt.log = nullptr;
      send_setup(s);
      serve_probes(s.box.get(), s.inv.opt.jobs);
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
