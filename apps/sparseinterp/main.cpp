// sparseinterp: sparse polynomial interpolation from a black box, on top of
// the zpoly64 road (Berlekamp-Massey, roots, transposed Vandermonde).
#include <iostream>

#include "cli.h"

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return si::run_cli(args, std::cout, std::cerr, 2);
}
