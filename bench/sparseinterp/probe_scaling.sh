#!/usr/bin/env bash
# Wall time of sparseinterp's probe step on one thread and on several, and
# over MPI ranks:
#   --jobs 1, --jobs J, and mpirun -n 1, -n J (one thread per rank).
# usage: probe_scaling.sh SPARSEINTERP [BOX [ARGS...]]
# BOX defaults to an expression of about a millisecond per point: 816 terms,
# (x+y+z+1)^15, plus 2,400 powers x^(2^62-1) that cancel in pairs (2,056
# probes, so about 2 s on one thread).  With J threads or ranks (SI_JOBS,
# default 8) every probe request of more than a few probes is split, so the
# step should approach J times faster.  Each setting runs SI_REPS times
# (default 3); the table gives the median step time and the median wall
# time of the whole run, both in seconds.  The step line reports processor
# time of the calling thread on one thread (equal to wall time for a box
# computed in the process) and wall time on several threads or ranks.
# Pin it, e.g. taskset -c 6-14 probe_scaling.sh build/release/apps/...
set -euo pipefail
bin=${1:?usage: probe_scaling.sh SPARSEINTERP [BOX [ARGS...]]}
shift
jobs=${SI_JOBS:-8}
reps=${SI_REPS:-3}
if [ $# -gt 0 ]; then
  box=$1
  shift
  extra=("$@")
else
  e=4611686018427387903
  box='expr:(x+y+z+1)^15'
  for _ in $(seq 400); do
    for v in x y z; do box+="+$v^$e-$v^$e"; done
  done
  extra=(--degree 15)
fi

# One run: the probe step's seconds and the run's wall seconds.
one_run() {
  local t0 t1 err
  t0=$(date +%s.%N)
  err=$("$@" "$box" "${extra[@]}" 2>&1 >/dev/null) || {
    echo "run failed: $*" >&2
    echo "$err" | tail -n 3 >&2
    exit 1
  }
  t1=$(date +%s.%N)
  local ms
  ms=$(echo "$err" | awk '$1 == "probes" { print $(NF - 1) }')
  echo "$(echo "$ms / 1000" | bc -l) $(echo "$t1 - $t0" | bc -l)"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Settings: a label and the command before the box.
export OMPI_ALLOW_RUN_AS_ROOT=${OMPI_ALLOW_RUN_AS_ROOT:-1}
export OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=${OMPI_ALLOW_RUN_AS_ROOT_CONFIRM:-1}
mpi=(mpirun --oversubscribe --bind-to none)
labels=("--jobs 1" "--jobs $jobs")
commands=("$bin --jobs 1" "$bin --jobs $jobs")
if command -v mpirun >/dev/null; then
  labels+=("mpirun -n 1" "mpirun -n $jobs")
  commands+=("${mpi[*]} -n 1 $bin --jobs 1" "${mpi[*]} -n $jobs $bin --jobs 1")
fi

printf '%-16s %12s %12s %10s\n' setting "probes (s)" "run (s)" speedup
base=""
for i in "${!labels[@]}"; do
  steps=()
  walls=()
  for _ in $(seq "$reps"); do
    read -r s w < <(one_run ${commands[$i]})
    steps+=("$s")
    walls+=("$w")
  done
  s=$(printf '%s\n' "${steps[@]}" | median)
  w=$(printf '%s\n' "${walls[@]}" | median)
  # Speedups against the one-thread run of the same kind (plain or MPI).
  if (( i % 2 == 0 )); then base=$s; fi
  printf '%-16s %12.3f %12.3f %9.2fx\n' "${labels[$i]}" "$s" "$w" \
    "$(echo "$base / $s" | bc -l)"
done
