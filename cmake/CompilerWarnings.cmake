# One place for the warning set of every target of the project.
function(wingfire_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wold-style-cast)
  if(WINGFIRE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
