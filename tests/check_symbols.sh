#!/usr/bin/env bash
# Usage: check_symbols.sh LIBRARY LISTDIR
# The library's defined dynamic symbols must be exactly the union of the
# names listed in LISTDIR/*.txt (one per line, '#' starts a comment), and
# none of its functions may be reached through a dynamic relocation.
set -euo pipefail
lib=$1
dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# AddressSanitizer adds one '__odr_asan.NAME' indicator per exported object;
# the '.' keeps it out of any C name, so it is the sanitizer's, not ours.
nm -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' | sed 's/@.*//' |
  grep -v '^__odr_asan\.' | sort -u >"$tmp/have"

shopt -s nullglob
lists=("$dir"/*.txt)
if [ ${#lists[@]} -eq 0 ]; then
  echo "no symbol lists in $dir"
  exit 1
fi
sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$' |
  sort -u >"$tmp/want"

status=0
extra=$(comm -23 "$tmp/have" "$tmp/want")
missing=$(comm -13 "$tmp/have" "$tmp/want")
if [ -n "$extra" ]; then
  echo "exported but not listed:"
  echo "$extra" | sed 's/^/  /'
  status=1
fi
if [ -n "$missing" ]; then
  echo "listed but not exported:"
  echo "$missing" | sed 's/^/  /'
  status=1
fi
# The two local division helpers must never leak out, listed or not.
for local in _div42 _rec32; do
  if grep -qx "$local" "$tmp/have"; then
    echo "local routine $local is exported"
    status=1
  fi
done
# The library is linked so that calls between its own routines bind to its
# own definitions: no dynamic relocation may name one of its functions (the
# exported data objects keep theirs, so a program can interpose them).
nm -D --defined-only "$lib" | awk 'NF >= 3 && $2 == "T" { print $3 }' |
  sed 's/@.*//' | sort -u >"$tmp/functions"
readelf -rW "$lib" | awk '$3 ~ /^R_/ && NF >= 5 { print $5 }' | sed 's/@.*//' |
  sort -u >"$tmp/relocated"
preemptible=$(comm -12 "$tmp/functions" "$tmp/relocated")
if [ -n "$preemptible" ]; then
  echo "the library reaches its own routines through relocations:"
  echo "$preemptible" | sed 's/^/  /'
  status=1
fi
if [ $status -eq 0 ]; then
  echo "$(wc -l <"$tmp/have") exported symbols, as listed in:" \
    "$(cd "$dir" && echo *.txt)"
fi
exit $status
