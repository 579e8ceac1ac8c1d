# Benchmarks against a locally built FLINT 3.x: configure with
# -DZPOLY64_FLINT_ROOT=<prefix> (include/flint/*.h, lib/libflint.so).  Never
# needed by the build, the tests or CI; the two FLINTs cannot share one
# process, so each is a second program, NAME_flint3, with the same rows.
set(ZPOLY64_FLINT_ROOT "" CACHE PATH
    "Prefix of a FLINT 3.x install for the *_flint3 benchmarks (optional)")
if(ZPOLY64_FLINT_ROOT AND TARGET zp_gmp)
  find_library(ZP_FLINT3_LIBRARY flint PATHS ${ZPOLY64_FLINT_ROOT}/lib
               NO_DEFAULT_PATH REQUIRED)
  foreach(name bench_eval bench_fast_mul bench_fast_div bench_fast_gcd
               bench_fast_roots bench_fast_bm bench_fast_tree)
    add_executable(${name}_flint3 ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    target_include_directories(${name}_flint3 BEFORE PRIVATE
                               ${ZPOLY64_FLINT_ROOT}/include)
    target_include_directories(${name}_flint3 PRIVATE
                               ${CMAKE_CURRENT_SOURCE_DIR}
                               ${PROJECT_SOURCE_DIR}/src
                               ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${name}_flint3 PRIVATE zpoly64 benchmark::benchmark
                          ${ZP_FLINT3_LIBRARY} zp_gmp)
    target_compile_definitions(${name}_flint3 PRIVATE ZP_HAVE_FLINT=1)
    set_target_properties(${name}_flint3 PROPERTIES
                          BUILD_RPATH ${ZPOLY64_FLINT_ROOT}/lib)
    zpoly64_warnings(${name}_flint3)
  endforeach()
endif()
