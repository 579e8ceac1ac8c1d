# Runs sparseinterp under mpirun.  The mpirun arguments after the options
# are MPI (several programs separated by ':'), or else -n RANKS BIN PLAIN.
#   With PLAIN: BIN PLAIN alone must succeed, and the MPI run give the same
#   exit status and standard output and nothing on standard error but
#   mpirun's own notices (PLAIN has --quiet): the other ranks print nothing.
#   Without: the MPI run must end with RC, standard error matching
#   STDERR_REGEX and nothing on standard output.
# Lists separate arguments with '|'.
set(fail "")
string(REPLACE "|" ";" plain "${PLAIN}")
if(NOT "${MPI}" STREQUAL "")
  string(REPLACE "|" ";" mpi "${MPI}")
else()
  set(mpi -n ${RANKS} ${BIN} ${plain})
endif()
execute_process(COMMAND ${MPIEXEC} --oversubscribe ${mpi}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${PLAIN}" STREQUAL "")
  execute_process(COMMAND ${BIN} ${plain} RESULT_VARIABLE rc1
                  OUTPUT_VARIABLE out1 ERROR_VARIABLE err1)
  if(NOT "${rc1}" STREQUAL "0")
    string(APPEND fail "the plain run failed (${rc1}): ${err1}\n")
  endif()
  if(NOT "${rc}" STREQUAL "${rc1}")
    string(APPEND fail "exit status ${rc} under mpirun, ${rc1} without\n")
  endif()
  if(NOT "${out}" STREQUAL "${out1}")
    string(APPEND fail "standard output differs from the plain run's\n")
  endif()
  # mpirun's own notices (boxed in dashed lines, or "[host:pid] ...") may
  # come on some machines; nothing else may.
  string(REGEX REPLACE "-----+\n.*-----+\n" "" ours "${err}")
  string(REGEX REPLACE "(^|\n)\\[[^]\n]*\\][^\n]*" "" ours "${ours}")
  string(STRIP "${ours}" ours)
  if(NOT "${ours}" STREQUAL "")
    string(APPEND fail "standard error should be empty\n")
  endif()
else()
  if(NOT "${rc}" STREQUAL "${RC}")
    string(APPEND fail "exit status ${rc}, expected ${RC}\n")
  endif()
  if(NOT "${out}" STREQUAL "")
    string(APPEND fail "standard output should be empty on failure\n")
  endif()
  if(NOT "${err}" MATCHES "${STDERR_REGEX}")
    string(APPEND fail "standard error does not match ${STDERR_REGEX}\n")
  endif()
endif()
if(fail)
  message(FATAL_ERROR "${fail}--- stdout:\n${out}--- stderr:\n${err}")
endif()
