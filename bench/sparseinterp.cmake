# sparseinterp's whole pipeline against the same pipeline built from FLINT.
if(TARGET sparseinterp_core AND TARGET zp_flint)
  add_executable(bench_sparseinterp
                 ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/bench_pipeline.cpp)
  target_link_libraries(bench_sparseinterp PRIVATE sparseinterp_core zp_flint
                                                   benchmark::benchmark)
  target_include_directories(bench_sparseinterp PRIVATE
                             ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/tests/support)
  zpoly64_warnings(bench_sparseinterp)
endif()

# Coefficients of any size with automatic primes (no baseline).
if(TARGET sparseinterp_core)
  add_executable(bench_sparseinterp_big_coefficients
                 ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/bench_big_coefficients.cpp)
  target_link_libraries(bench_sparseinterp_big_coefficients PRIVATE
                        sparseinterp_core benchmark::benchmark)
  zpoly64_warnings(bench_sparseinterp_big_coefficients)
endif()

# The same against a FLINT 3.x built by hand (-DZPOLY64_FLINT_ROOT, as
# bench/flint3.cmake): the two FLINTs cannot share one process.
if(TARGET sparseinterp_core AND ZPOLY64_FLINT_ROOT AND TARGET zp_gmp)
  find_library(ZP_FLINT3_LIBRARY flint PATHS ${ZPOLY64_FLINT_ROOT}/lib
               NO_DEFAULT_PATH REQUIRED)
  add_executable(bench_sparseinterp_flint3
                 ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/bench_pipeline.cpp)
  target_include_directories(bench_sparseinterp_flint3 BEFORE PRIVATE
                             ${ZPOLY64_FLINT_ROOT}/include)
  target_include_directories(bench_sparseinterp_flint3 PRIVATE
                             ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_sparseinterp_flint3 PRIVATE sparseinterp_core
                        benchmark::benchmark ${ZP_FLINT3_LIBRARY} zp_gmp)
  set_target_properties(bench_sparseinterp_flint3 PROPERTIES
                        BUILD_RPATH ${ZPOLY64_FLINT_ROOT}/lib)
  zpoly64_warnings(bench_sparseinterp_flint3)
endif()

# The cmd: protocol's cost against the built-in terms: box.
if(TARGET sparseinterp_core AND TARGET terms_box)
  add_executable(bench_cmd_box
                 ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/bench_cmd_box.cpp)
  target_link_libraries(bench_cmd_box PRIVATE sparseinterp_core)
  target_compile_definitions(bench_cmd_box PRIVATE
                             TERMS_BOX_BIN="$<TARGET_FILE:terms_box>")
  add_dependencies(bench_cmd_box terms_box)
  zpoly64_warnings(bench_cmd_box)
endif()

# Many variables: the support by groups of variables (no FLINT side).
if(TARGET sparseinterp_core)
  add_executable(bench_sparseinterp_manyvars
                 ${CMAKE_CURRENT_SOURCE_DIR}/sparseinterp/bench_manyvars.cpp)
  target_link_libraries(bench_sparseinterp_manyvars PRIVATE sparseinterp_core
                                                            benchmark::benchmark)
  target_include_directories(bench_sparseinterp_manyvars PRIVATE
                             ${PROJECT_SOURCE_DIR}/tests/support)
  zpoly64_warnings(bench_sparseinterp_manyvars)
endif()
