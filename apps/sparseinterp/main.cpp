// sparseinterp: sparse polynomial interpolation from a black box, on top of
// the zpoly64 road (Berlekamp-Massey, roots, transposed Vandermonde).
#include <iostream>

#include "cli.h"
#include "mpi_cli.h"
#include "streams.h"

int main(int argc, char **argv) {
  if (!si::open_standard_descriptors()) {
    std::cerr << "sparseinterp: standard output is closed: the result would "
                 "be lost\n";
    return 1;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = si::started_by_mpirun()
                   ? si::run_cli_mpi(args, std::cout, std::cerr, 2)
                   : si::run_cli(args, std::cout, std::cerr, 2);
  return si::close_standard_output(status, std::cerr);
}
