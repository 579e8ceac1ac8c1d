#!/usr/bin/env bash
# Usage: run.sh BUILD_DIR WORK_DIR C_COMPILER EXTRA_CFLAGS
# Installs the build tree into WORK_DIR/prefix, checks the installed
# library's SONAME, then builds and runs consumer.c against the install
# twice: with pkg-config and with find_package(zpoly64); then the same for
# interp_consumer.c and libzpoly64interp, when it was built.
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

soname=$(readelf -d "$libdir/libzpoly64.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libzpoly64.so.0" ]; then
  echo "SONAME is '$soname', expected libzpoly64.so.0"
  exit 1
fi
test -e "$libdir/libzpoly64.so.0"

# 1. pkg-config
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs zpoly64)
echo "pkg-config: $flags"
# shellcheck disable=SC2086
"$cc" $cflags "$here/consumer.c" $flags -o "$work/consumer_pc"
out=$(LD_LIBRARY_PATH="$libdir" "$work/consumer_pc")
echo "pkg-config build says: $out"
[ "$out" = ok ]

# 2. find_package
cmake -S "$here/consumer" -B "$work/consumer_build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" \
  >"$work/consumer_configure.log"
cmake --build "$work/consumer_build" >"$work/consumer_build.log"
out=$(LD_LIBRARY_PATH="$libdir" "$work/consumer_build/consumer")
echo "find_package build says: $out"
[ "$out" = ok ]

# 3. libzpoly64interp, when the build tree has it (it needs GMP).
if [ ! -e "$libdir/libzpoly64interp.so" ]; then
  echo "libzpoly64interp not built: its consumer skipped"
  exit 0
fi
test -f "$prefix/include/zpoly64/interp.h"
soname=$(readelf -d "$libdir/libzpoly64interp.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libzpoly64interp.so.0" ]; then
  echo "SONAME is '$soname', expected libzpoly64interp.so.0"
  exit 1
fi
flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs zpoly64interp)
echo "pkg-config zpoly64interp: $flags"
# shellcheck disable=SC2086
"$cc" $cflags "$here/interp_consumer.c" $flags -o "$work/interp_consumer_pc"
out=$(LD_LIBRARY_PATH="$libdir" "$work/interp_consumer_pc")
echo "pkg-config interp build says: $out"
[ "$out" = ok ]

cmake -S "$here/interp_consumer" -B "$work/interp_consumer_build" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" \
  >"$work/interp_consumer_configure.log"
cmake --build "$work/interp_consumer_build" >"$work/interp_consumer_build.log"
out=$(LD_LIBRARY_PATH="$libdir" "$work/interp_consumer_build/interp_consumer")
echo "find_package interp build says: $out"
[ "$out" = ok ]

# 4. The program, installed on top of the library, runs its default box
# without any library path set.
if [ -x "$prefix/bin/sparseinterp" ]; then
  out=$(env -u LD_LIBRARY_PATH "$prefix/bin/sparseinterp" --quiet det:toeplitz:2)
  echo "installed sparseinterp says: $out"
  [ "$out" = "x0^2 - x1^2" ]
fi
