# A shipped program carries no debug information, but its symbols are kept:
# the link writes the full image into the build tree (with a map file for
# `make size`), then the image is split in two, the stripped program in
# dist/<arch>/ and its symbols in dist/<arch>/symbols/<program>.debug. The
# program names that file, with its checksum, in a .gnu_debuglink section, so
# that gdb or addr2line turns a crash address from a user's machine into a
# function and a line. ship_windows_program comes after the program's
# RUNTIME_OUTPUT_DIRECTORY has been set to where it ships.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-g>)

function(ship_windows_program target)
    get_target_property(ship_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_options(${target} PRIVATE -Wl,-Map=$<TARGET_FILE:${target}>.map)
    set(symbols ${ship_dir}/symbols/$<TARGET_FILE_NAME:${target}>.debug)
    # objcopy writes the time of the copy into the PE header unless
    # SOURCE_DATE_EPOCH names one: 0, as the link wrote it.
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ship_dir}/symbols
        COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> ${symbols}
        COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${symbols}
                $<TARGET_FILE:${target}> ${ship_dir}/$<TARGET_FILE_NAME:${target}>
        VERBATIM)
endfunction()
