# The library exports exactly the names listed in tests/symbols/*.txt, one
# file per family; nothing more, nothing less.  Calls between them are bound
# inside the library.
add_test(NAME exported_symbols
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_symbols.sh
          $<TARGET_FILE:zpoly64> ${CMAKE_CURRENT_SOURCE_DIR}/symbols)
set_tests_properties(exported_symbols PROPERTIES LABELS abi)
