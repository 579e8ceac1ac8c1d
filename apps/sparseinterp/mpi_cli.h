// sparseinterp under mpirun: rank 0 runs the steps, every rank probes.
#ifndef SPARSEINTERP_MPI_CLI_H
#define SPARSEINTERP_MPI_CLI_H

#include <ostream>
#include <string>
#include <vector>

namespace si {

// Whether the process was started by mpirun (Open MPI or PMIx set the
// environment): only then is MPI initialised, so a plain run never touches
// it.
bool started_by_mpirun();

// run_cli over the ranks of MPI_COMM_WORLD: every rank parses the same
// arguments and opens the same box; rank 0 interpolates, with the other
// ranks as the library's transport for each long request for probes or
// evaluations, and alone writes the result, the log and a one-line reason
// for an error on any rank.  The other ranks print nothing and return 0.
// Built without MPI, it refuses with a reason on rank 0.
int run_cli_mpi(const std::vector<std::string> &args, std::ostream &out,
                std::ostream &err, bool err_is_terminal);

}  // namespace si

#endif
