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
