# cmake --install of libzpoly64interp: its header under zpoly64/, the
# library, a pkg-config file and a CMake package giving
# zpoly64::zpoly64interp (which finds zpoly64, the library it links).
include(CMakePackageConfigHelpers)

install(TARGETS zpoly64interp EXPORT zpoly64interpTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/zpoly64/interp.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zpoly64)
install(EXPORT zpoly64interpTargets NAMESPACE zpoly64::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64interp)

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/zpoly64interpConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zpoly64interpConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64interp)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/zpoly64interpConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zpoly64interpConfig.cmake
              ${PROJECT_BINARY_DIR}/zpoly64interpConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zpoly64interp)

# The same relocatable prefix as zpoly64.pc (ZpolyInstall.cmake sets it).
configure_file(${PROJECT_SOURCE_DIR}/cmake/zpoly64interp.pc.in
  ${PROJECT_BINARY_DIR}/zpoly64interp.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zpoly64interp.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
