# cmake --install into a scratch prefix, then build and run a C program
# against it with pkg-config and with find_package(zpoly64).  A sanitized
# library needs a sanitized program, so the sanitizer flags go along.
set(_zp_install_cflags "")
if(ZPOLY64_SANITIZE)
  set(_zp_install_cflags "-fsanitize=${ZPOLY64_SANITIZE}")
endif()
add_test(NAME install_and_consume
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/run.sh
          ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install_test
          ${CMAKE_C_COMPILER} "${_zp_install_cflags}")
set_tests_properties(install_and_consume PROPERTIES LABELS install)
