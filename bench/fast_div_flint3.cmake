# bench_fast_div against a locally built FLINT 3.x: configure with
# -DZPOLY64_FLINT_ROOT=<prefix> (include/flint/*.h, lib/libflint.so).  Never
# needed by the build, the tests or CI; the two FLINTs cannot share one
# process, so this is a second program with the same table.
set(ZPOLY64_FLINT_ROOT "" CACHE PATH
    "Prefix of a FLINT 3.x install for bench_fast_div_flint3 (optional)")
if(ZPOLY64_FLINT_ROOT AND TARGET zp_gmp)
  find_library(ZP_FLINT3_LIBRARY flint PATHS ${ZPOLY64_FLINT_ROOT}/lib
               NO_DEFAULT_PATH REQUIRED)
  add_executable(bench_fast_div_flint3
                 ${CMAKE_CURRENT_SOURCE_DIR}/bench_fast_div.cpp)
  target_include_directories(bench_fast_div_flint3 BEFORE PRIVATE
                             ${ZPOLY64_FLINT_ROOT}/include)
  target_include_directories(bench_fast_div_flint3 PRIVATE
                             ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/src
                             ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(bench_fast_div_flint3 PRIVATE zpoly64
                        benchmark::benchmark ${ZP_FLINT3_LIBRARY} zp_gmp)
  target_compile_definitions(bench_fast_div_flint3 PRIVATE ZP_HAVE_FLINT=1)
  set_target_properties(bench_fast_div_flint3 PROPERTIES
                        BUILD_RPATH ${ZPOLY64_FLINT_ROOT}/lib)
  zpoly64_warnings(bench_fast_div_flint3)
endif()
