# libzpoly64interp: its C interface exercised by C programs that include
# nothing but interp.h (and gmp.h), and its exported names checked like the
# core library's.
if(TARGET zpoly64interp)
  # interp_c_api: the callback, built-in and failing boxes, the options;
  # interp_boxes: opened boxes, the naming options and the transport.  With
  # the example program terms_box, cmd: boxes too.
  foreach(name api boxes)
    set(src ${CMAKE_CURRENT_SOURCE_DIR}/interp/test_interp_${name}.c)
    add_executable(interp_test_${name} ${src})
    set_source_files_properties(${src} PROPERTIES LANGUAGE C)
    target_link_libraries(interp_test_${name} PRIVATE zpoly64interp zp_gmp)
    zpoly64_warnings(interp_test_${name})
    set(test_name interp_${name})
    if(name STREQUAL "api")
      set(test_name interp_c_api)
    endif()
    if(TARGET terms_box)
      add_test(NAME ${test_name}
               COMMAND interp_test_${name} $<TARGET_FILE:terms_box>)
    else()
      add_test(NAME ${test_name} COMMAND interp_test_${name})
    endif()
    set_tests_properties(${test_name} PROPERTIES LABELS "interp;sparseinterp")
  endforeach()
  add_test(NAME interp_exported_symbols
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_symbols.sh
            $<TARGET_FILE:zpoly64interp> ${CMAKE_CURRENT_SOURCE_DIR}/symbols_interp)
  set_tests_properties(interp_exported_symbols PROPERTIES LABELS abi)
endif()
