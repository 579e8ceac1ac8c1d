# sparseinterp: GoogleTest programs for the pipeline pieces, the round trips
# and the failure tables (tests/sparseinterp/test_*.cpp, linked with the
# application's core library), and runs of the program itself.
if(TARGET sparseinterp_core)
  file(GLOB SI_TEST_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/test_*.cpp)
  foreach(src ${SI_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    set(target sparseinterp_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE sparseinterp_core sparseinterp_program
                                            GTest::gtest_main)
    target_include_directories(${target} PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp)
    # The process tests run the program itself.
    target_compile_definitions(${target} PRIVATE
      SPARSEINTERP_BIN="$<TARGET_FILE:sparseinterp>")
    add_dependencies(${target} sparseinterp)
    if(TARGET zp_flint)
      target_link_libraries(${target} PRIVATE zp_flint)
      target_compile_definitions(${target} PRIVATE ZP_HAVE_FLINT=1)
    endif()
    zpoly64_warnings(${target})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS sparseinterp)
  endforeach()

  # The cmd: box tests run the example boxes.
  if(TARGET sparseinterp_test_cmd_box AND TARGET terms_box)
    target_compile_definitions(sparseinterp_test_cmd_box PRIVATE
      TERMS_BOX_BIN="$<TARGET_FILE:terms_box>"
      TOEPLITZ_BOX_PY="${PROJECT_SOURCE_DIR}/examples/boxes/toeplitz_box.py")
    add_dependencies(sparseinterp_test_cmd_box terms_box)
  endif()

  # The program itself: exit status, and what goes to which stream.  ARGS
  # separates arguments with '|'.
  set(SI_CHECK ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/run_check.cmake)
  function(si_run name)
    cmake_parse_arguments(R "" "ARGS;RC;STDOUT;STDOUT_REGEX;STDERR_REGEX" "" ${ARGN})
    add_test(NAME sparseinterp.${name}
      COMMAND ${CMAKE_COMMAND} "-DBIN=$<TARGET_FILE:sparseinterp>"
              "-DARGS=${R_ARGS}" "-DRC=${R_RC}" "-DSTDOUT=${R_STDOUT}"
              "-DSTDOUT_REGEX=${R_STDOUT_REGEX}"
              "-DSTDERR_REGEX=${R_STDERR_REGEX}" -P ${SI_CHECK})
    set_tests_properties(sparseinterp.${name} PROPERTIES LABELS sparseinterp)
  endfunction()

  # No arguments: the embedded symmetric Toeplitz 6 x 6 determinant, 120
  # terms on one line; the root finder's lines go to standard error only.
  si_run(default_run RC 0
    STDOUT_REGEX "^x0\\^6 - 5\\*x0\\^4\\*x1\\^2 [^\n]* - x3\\^6\n$"
    STDERR_REGEX "Roots: split.*120 terms, verified at 2 points")
  si_run(toeplitz3_exact ARGS "det:toeplitz:3|--quiet" RC 0
    STDOUT "x0^3 - 2*x0*x1^2 - x0*x2^2 + 2*x1^2*x2\n")
  si_run(terms_format ARGS "--bb|expr:3*x^2*y-2*z+7|--format|terms|-q" RC 0
    STDOUT "3 2 1 0\n-2 0 0 1\n7 0 0 0\n")
  si_run(zero_prints_0 ARGS "expr:(x+y)^2-x^2-2*x*y-y^2" RC 0 STDOUT "0\n")
  si_run(help ARGS "--help" RC 0 STDOUT_REGEX "^usage: sparseinterp")
  si_run(prime_not_smooth ARGS "--prime|9223372036854775783" RC 2
    STDOUT "" STDERR_REGEX "sparseinterp: prime 9223372036854775783: p - 1 has the factor [0-9]+ with no prime factor below 2\\^20")
  si_run(bad_expression ARGS "expr:x*(y+" RC 2 STDOUT ""
    STDERR_REGEX "sparseinterp: expression, position 6: expected a number, a variable or '\\('")
  si_run(degree_too_small ARGS "expr:x^9+y|--degree|5" RC 1 STDOUT ""
    STDERR_REGEX "sparseinterp: .*degree bound")
  si_run(cmd_not_found ARGS "--vars|2|--degree|3|cmd:si_no_such_box_program"
    RC 2 STDOUT ""
    STDERR_REGEX "sparseinterp: box cmd:si_no_such_box_program: cannot start 'si_no_such_box_program': No such file or directory")
  si_run(cmd_needs_degree ARGS "--vars|2|cmd:true" RC 2 STDOUT ""
    STDERR_REGEX "sparseinterp: cmd:true: --degree is required")
  # A program that exits at once: the writes to it fail (SIGPIPE must not
  # kill us) and the run reports the missing answers.
  si_run(cmd_exits_at_once ARGS "--vars|x,y|--degree|3|--jobs|1|cmd:true" RC 1 STDOUT ""
    STDERR_REGEX "sparseinterp: box cmd:true: closed its output after 0 of the 16 values of a batch and exited with status 0: no valid value for point 0 \\(x = [0-9]+, y = [0-9]+\\) modulo 4179340454199820289\n$")
  si_run(cmd_passes_arguments
    ARGS "--vars|1|--degree|1|-q|--jobs|1|cmd:sh|-c|read h && echo 1 && exit 5|--degree"
    RC 1 STDOUT ""
    STDERR_REGEX "after 1 of the 16 values of a batch and exited with status 5")

  # Under mpirun (only when the MPI transport is built, and not in
  # sanitizer builds, where Open MPI's own allocations at exit read as
  # leaks): the same output as a plain run, with four ranks.  CI runs as
  # root, which mpirun refuses unless told.
  get_property(si_mpi GLOBAL PROPERTY SPARSEINTERP_MPI)
  if(si_mpi AND MPIEXEC_EXECUTABLE AND NOT ZPOLY64_SANITIZE)
    set(SI_MPI_CHECK ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/mpi_check.cmake)
    function(si_mpi_run name)
      cmake_parse_arguments(R "" "PLAIN;MPI;RC;STDERR_REGEX" "" ${ARGN})
      add_test(NAME sparseinterp.mpi.${name}
        COMMAND ${CMAKE_COMMAND} "-DMPIEXEC=${MPIEXEC_EXECUTABLE}"
                "-DBIN=$<TARGET_FILE:sparseinterp>" -DRANKS=4
                "-DPLAIN=${R_PLAIN}" "-DMPI=${R_MPI}" "-DRC=${R_RC}"
                "-DSTDERR_REGEX=${R_STDERR_REGEX}" -P ${SI_MPI_CHECK})
      set_tests_properties(sparseinterp.mpi.${name} PROPERTIES
        LABELS sparseinterp
        ENVIRONMENT "OMPI_ALLOW_RUN_AS_ROOT=1;OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1")
    endfunction()
    si_mpi_run(toeplitz6 PLAIN "det:toeplitz:6|-q|--jobs|1")
    si_mpi_run(help PLAIN "--help")
    # 4,104 probes, a second prime and 300 points: every rank gets pieces.
    si_mpi_run(expr_two_primes
      PLAIN "expr:(x+y+z+1)^20|--primes|2|--verify|300|-q|--jobs|2")
    si_mpi_run(terms_file
      PLAIN "terms:${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/data/terms_600.txt|--format|terms|--primes|3|--jobs|1|-q")
    # Ranks with different thread counts split by their threads.
    set(si_args "expr:(x+y+z+1)^20|--verify|100|-q")
    si_mpi_run(uneven_jobs PLAIN "${si_args}"
      MPI "-n|1|$<TARGET_FILE:sparseinterp>|${si_args}|--jobs|1|:|-n|3|$<TARGET_FILE:sparseinterp>|${si_args}|--jobs|3")
    # A rank whose box fails: rank 0 gives its reason and the status.
    si_mpi_run(rank_box_fails RC 2
      STDERR_REGEX "^sparseinterp: rank 1: terms file '/nonexistent/t.txt': cannot be read"
      MPI "-n|1|$<TARGET_FILE:sparseinterp>|expr:x+y|:|-n|3|$<TARGET_FILE:sparseinterp>|terms:/nonexistent/t.txt")
    si_mpi_run(ranks_differ RC 2
      STDERR_REGEX "^sparseinterp: rank 1 built expr:x\\+z in 2 variables, rank 0 expr:x\\+y in 2 variables"
      MPI "-n|1|$<TARGET_FILE:sparseinterp>|expr:x+y|:|-n|3|$<TARGET_FILE:sparseinterp>|expr:x+z")
  endif()
endif()
