# A program that defines its own polmul64s and its own seed, mult and
# __int128zero: the library's internal calls must stay on its own routines
# while its exported data objects stay the program's.
add_executable(interposer ${CMAKE_CURRENT_SOURCE_DIR}/interposition/interposer.c)
target_link_libraries(interposer PRIVATE zpoly64)
zpoly64_warnings(interposer)
add_test(NAME interposition COMMAND interposer)
set_tests_properties(interposition PROPERTIES LABELS abi TIMEOUT 120)
# AddressSanitizer reports a global defined both in the program and in the
# library as an ODR violation; here that is the interposition under test.
if(ZPOLY64_SANITIZE MATCHES "address")
  set_tests_properties(interposition PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0")
endif()
