#!/usr/bin/env bash
# Usage: run.sh BUILD_DIR WORK_DIR C_COMPILER EXTRA_CFLAGS
# Installs the build tree into WORK_DIR/prefix, checks the installed
# library's SONAME, then builds and runs consumer.c against the install
# twice: with pkg-config and with find_package(zpoly64); then the same for
# interp_consumer.c and libzpoly64interp, when it was built, and runs the
# installed sparseinterp.
set -euo pipefail
build=$1
work=$2
cc=$3
cflags=$4
here=$(cd "$(dirname "$0")" && pwd)
prefix=$work/prefix

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
test -f "$prefix/include/zpoly64.h"

# GNUInstallDirs may have chosen lib, lib64 or lib/<multiarch>: take the
# directory where the .pc file landed.
pc=$(find "$prefix" -name zpoly64.pc -path '*/pkgconfig/*' | head -n 1)
test -n "$pc" || { echo "zpoly64.pc was not installed"; exit 1; }
libdir=$(dirname "$(dirname "$pc")")
echo "libdir: ${libdir#"$prefix"/}"

# A library's SONAME, then a consumer built against the install with
# pkg-config and with find_package, each run: check LIB SOURCE_NAME.
check() {
  local lib=$1 name=$2 soname flags out
  soname=$(readelf -d "$libdir/lib$lib.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  if [ "$soname" != "lib$lib.so.0" ]; then
    echo "SONAME is '$soname', expected lib$lib.so.0"
    exit 1
  fi
  test -e "$libdir/lib$lib.so.0"
  flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs "$lib")
  echo "pkg-config $lib: $flags"
  # shellcheck disable=SC2086
  "$cc" $cflags "$here/$name.c" $flags -o "$work/${name}_pc"
  out=$(LD_LIBRARY_PATH="$libdir" "$work/${name}_pc")
  echo "pkg-config $lib build says: $out"
  [ "$out" = ok ]
  cmake -S "$here/$name" -B "$work/${name}_build" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" \
    >"$work/${name}_configure.log"
  cmake --build "$work/${name}_build" >"$work/${name}_build.log"
  out=$(LD_LIBRARY_PATH="$libdir" "$work/${name}_build/$name")
  echo "find_package $lib build says: $out"
  [ "$out" = ok ]
}

# 1. libzpoly64.
check zpoly64 consumer

# 2. libzpoly64interp, when the build tree has it (it needs GMP).
if [ ! -e "$libdir/libzpoly64interp.so" ]; then
  echo "libzpoly64interp not built: its consumer skipped"
  exit 0
fi
test -f "$prefix/include/zpoly64/interp.h"
check zpoly64interp interp_consumer

# 3. The program, installed on top of the library, runs its default box
# without any library path set.
if [ -x "$prefix/bin/sparseinterp" ]; then
  out=$(env -u LD_LIBRARY_PATH "$prefix/bin/sparseinterp" --quiet det:toeplitz:2)
  echo "installed sparseinterp says: $out"
  [ "$out" = "x0^2 - x1^2" ]
fi
