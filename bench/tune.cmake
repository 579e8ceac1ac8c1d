# tune_thresholds: measures the crossovers of src/internal/thresholds.h on
# the machine it runs on.  A plain program; it calls the internal kernels
# directly, as the tests do.
add_executable(tune_thresholds ${CMAKE_CURRENT_SOURCE_DIR}/tune/tune_thresholds.cpp)
target_include_directories(tune_thresholds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                                   ${PROJECT_SOURCE_DIR}/include
                                                   ${PROJECT_SOURCE_DIR}/src
                                                   ${PROJECT_SOURCE_DIR}/tests/support)
zpoly64_warnings(tune_thresholds)

# tune_fast: the crossovers of the fast routines (src/fast/crossover.h,
# division_crossover.h) for the transform kernel of the process.
add_executable(tune_fast ${CMAKE_CURRENT_SOURCE_DIR}/tune/tune_fast.cpp)
target_include_directories(tune_fast PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                             ${PROJECT_SOURCE_DIR}/include
                                             ${PROJECT_SOURCE_DIR}/src
                                             ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(tune_fast PRIVATE zpoly64)
zpoly64_warnings(tune_fast)
