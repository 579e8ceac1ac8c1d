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

# zpoly64/interp.h the same way, alone and after gmp.h.
set(_zp_interp_header_src ${CMAKE_CURRENT_SOURCE_DIR}/header/interp_h.c)
set(_zp_interp_variants "")
if(TARGET zp_gmp)
  set(_zp_interp_variants WITH_GMP)
endif()
foreach(gmp IN ITEMS "" ${_zp_interp_variants})
  set(_zp_sfx "")
  set(_zp_def "")
  if(gmp)
    set(_zp_sfx "_gmp")
    set(_zp_def "-DWITH_GMP")
  endif()
  add_test(NAME interp_header_c99${_zp_sfx}
    COMMAND ${CMAKE_C_COMPILER} -std=c99 -pedantic -Wall -Wextra -Wshadow
            -Wstrict-prototypes -Werror -fsyntax-only ${_zp_def}
            -I${PROJECT_SOURCE_DIR}/include -x c ${_zp_interp_header_src})
  add_test(NAME interp_header_cxx17${_zp_sfx}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -pedantic -Wall -Wextra -Wshadow
            -Werror -fsyntax-only ${_zp_def}
            -I${PROJECT_SOURCE_DIR}/include -x c++ ${_zp_interp_header_src})
  set_tests_properties(interp_header_c99${_zp_sfx} interp_header_cxx17${_zp_sfx}
                       PROPERTIES LABELS header)
endforeach()
