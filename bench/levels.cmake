# bench_levels: the schoolbook kernels compiled at -O2 and at -O3 side by
# side in one program (levels/level_kernels.cpp built twice, each copy in
# its own namespace).  The level flags come after the build type's, so they
# decide.
foreach(level O2 O3)
  add_library(zp_levels_${level} OBJECT
              ${CMAKE_CURRENT_SOURCE_DIR}/levels/level_kernels.cpp)
  target_include_directories(zp_levels_${level} PRIVATE
                             ${CMAKE_CURRENT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/include
                             ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(zp_levels_${level} PRIVATE ZP_LEVEL=at_${level}
                                                        zp=zp_at_${level})
  target_compile_options(zp_levels_${level} PRIVATE -${level})
  zpoly64_warnings(zp_levels_${level})
endforeach()
add_executable(bench_levels ${CMAKE_CURRENT_SOURCE_DIR}/levels/bench_levels.cpp
                            $<TARGET_OBJECTS:zp_levels_O2>
                            $<TARGET_OBJECTS:zp_levels_O3>)
target_include_directories(bench_levels PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
                                                ${PROJECT_SOURCE_DIR}/include
                                                ${PROJECT_SOURCE_DIR}/src
                                                ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(bench_levels PRIVATE benchmark::benchmark)
zpoly64_warnings(bench_levels)
