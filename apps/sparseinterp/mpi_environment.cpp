// Whether mpirun started this process.
#include <stdlib.h>

#include "mpi_cli.h"

namespace si {

bool started_by_mpirun() {
  return getenv("OMPI_COMM_WORLD_SIZE") != nullptr ||
         getenv("PMIX_RANK") != nullptr;
}

}  // namespace si
