# The public header compiles cleanly as C99 and as C++17.
set(_zp_header_src ${CMAKE_CURRENT_SOURCE_DIR}/header/zpoly64_h.c)
add_test(NAME header_c99
  COMMAND ${CMAKE_C_COMPILER} -std=c99 -pedantic -Wall -Wextra -Wshadow
          -Wstrict-prototypes -Werror -fsyntax-only
          -I${PROJECT_SOURCE_DIR}/include -x c ${_zp_header_src})
add_test(NAME header_cxx17
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -pedantic -Wall -Wextra -Wshadow
          -Werror -fsyntax-only
          -I${PROJECT_SOURCE_DIR}/include -x c++ ${_zp_header_src})
set_tests_properties(header_c99 header_cxx17 PROPERTIES LABELS header)
