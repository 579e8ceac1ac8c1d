# cmake --install: header, library, pkg-config file and a CMake package
# giving zpoly64::zpoly64.
include(CMakePackageConfigHelpers)

install(TARGETS zpoly64 EXPORT zpoly64Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT zpoly64Targets NAMESPACE zpoly64::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64)

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/zpoly64Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zpoly64Config.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zpoly64ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zpoly64Config.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/zpoly64ConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64)

# The .pc file finds its prefix from its own place (pkg-config's ${pcfiledir}),
# so an install made with `cmake --install --prefix DIR`, or moved afterwards,
# still points at its own header and library.  An absolute LIBDIR or
# INCLUDEDIR is written as it is.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZPOLY64_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(ZPOLY64_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH _zp_pc_up "/_/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/_")
  string(REGEX REPLACE "/$" "" _zp_pc_up "${_zp_pc_up}")
  set(ZPOLY64_PC_PREFIX "\${pcfiledir}/${_zp_pc_up}")
  set(ZPOLY64_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZPOLY64_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZPOLY64_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/zpoly64.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/zpoly64.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zpoly64.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
