// sparseinterp built without MPI, started by mpirun: every rank would run
// the whole job and print it, so rank 0 refuses and the others stay silent.
#include <stdlib.h>

#include "error.h"
#include "mpi_cli.h"

namespace si {

int run_cli_mpi(const std::vector<std::string> &, std::ostream &,
                std::ostream &err, bool) {
  const char *rank = getenv("OMPI_COMM_WORLD_RANK");
  if (!rank) rank = getenv("PMIX_RANK");
  if (!rank || atoi(rank) == 0)
    err << "sparseinterp: started by mpirun, but built without MPI "
           "(configure with -DZPOLY64_MPI=ON and Open MPI installed)\n";
  return kExitUsage;
}

}  // namespace si
