# Warnings for every target of the project; errors when ZPOLY64_WERROR is on.
function(zpoly64_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow
    $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes>
    $<$<BOOL:${ZPOLY64_WERROR}>:-Werror>)
endfunction()
