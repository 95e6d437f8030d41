option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
function(set_project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
        -Wno-sign-conversion $<$<BOOL:${WARNINGS_AS_ERRORS}>:-Werror>)
endfunction()
