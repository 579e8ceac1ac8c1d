# libzpoly64interp: the pipeline and the built-in boxes behind the C
# interface of include/zpoly64/interp.h.  Only the zpi_ routines are
# exported: the version script also hides the C++ standard library's
# template instances, which -fvisibility=hidden leaves visible.
add_library(zpoly64interp SHARED interp_api.cpp
                                 $<TARGET_OBJECTS:sparseinterp_objects>)
add_library(zpoly64::zpoly64interp ALIAS zpoly64interp)
set_target_properties(zpoly64interp PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION 0
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/interp_exports.map
  # Installed beside libzpoly64, which it needs.
  INSTALL_RPATH "$ORIGIN")
target_compile_definitions(zpoly64interp PRIVATE ZPOLY64_INTERP_BUILDING)
target_include_directories(zpoly64interp
  PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
         $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zpoly64interp PRIVATE zpoly64 zp_gmp Threads::Threads
                                            sparseinterp_text)
target_link_options(zpoly64interp PRIVATE
  LINKER:--version-script=${CMAKE_CURRENT_SOURCE_DIR}/interp_exports.map
  LINKER:-Bsymbolic-functions)
zpoly64_warnings(zpoly64interp)
include(${PROJECT_SOURCE_DIR}/cmake/ZpolyInterpInstall.cmake)
