// sparseinterp: sparse polynomial interpolation from a black box, a program
// on the interpolation library libzpoly64interp (zpoly64/interp.h).
#include <unistd.h>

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
  // On a terminal the progress lines rewrite one line in place.
  const bool terminal = isatty(2) != 0;
  int status = si::started_by_mpirun()
                   ? si::run_cli_mpi(args, std::cout, std::cerr, terminal)
                   : si::run_cli(args, std::cout, std::cerr, terminal);
  return si::close_standard_output(status, std::cerr);
}
