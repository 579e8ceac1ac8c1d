# libzpoly64interp: its C interface exercised by a C program that includes
# nothing but interp.h (and gmp.h), and its exported names checked like the
# core library's.
if(TARGET zpoly64interp)
  add_executable(interp_test_api ${CMAKE_CURRENT_SOURCE_DIR}/interp/test_interp_api.c)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/interp/test_interp_api.c
                              PROPERTIES LANGUAGE C)
  target_link_libraries(interp_test_api PRIVATE zpoly64interp zp_gmp)
  zpoly64_warnings(interp_test_api)
  # With the example program terms_box, a cmd: box too.
  if(TARGET terms_box)
    add_test(NAME interp_c_api COMMAND interp_test_api $<TARGET_FILE:terms_box>)
  else()
    add_test(NAME interp_c_api COMMAND interp_test_api)
  endif()
  set_tests_properties(interp_c_api PROPERTIES LABELS "interp;sparseinterp")
  # Opened boxes, the naming options and the transport.
  add_executable(interp_test_boxes ${CMAKE_CURRENT_SOURCE_DIR}/interp/test_interp_boxes.c)
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/interp/test_interp_boxes.c
                              PROPERTIES LANGUAGE C)
  target_link_libraries(interp_test_boxes PRIVATE zpoly64interp)
  zpoly64_warnings(interp_test_boxes)
  if(TARGET terms_box)
    add_test(NAME interp_boxes COMMAND interp_test_boxes $<TARGET_FILE:terms_box>)
  else()
    add_test(NAME interp_boxes COMMAND interp_test_boxes)
  endif()
  set_tests_properties(interp_boxes PROPERTIES LABELS "interp;sparseinterp")
  add_test(NAME interp_exported_symbols
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_symbols.sh
            $<TARGET_FILE:zpoly64interp> ${CMAKE_CURRENT_SOURCE_DIR}/symbols_interp)
  set_tests_properties(interp_exported_symbols PROPERTIES LABELS abi)
endif()
