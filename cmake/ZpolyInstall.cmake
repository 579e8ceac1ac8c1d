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

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/zpoly64.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/zpoly64.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zpoly64.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
