# Small Windows images, measured with `make size`:
#  - optimised for size;
#  - every function in a section of its own, so that the link keeps only the
#    code something reaches (-Wl,--gc-sections). Not -fdata-sections: with it
#    this compiler puts zero-initialised objects that have a constructor into
#    .data$<name> with file contents instead of .bss (Lumbrix's application
#    object alone would add 26 KB to the file);
#  - without libstdc++'s verbose terminate handler. It prints the type of an
#    uncaught exception to standard error, which a GUI program does not have,
#    and pulls the demangler and the C runtime's printf into every program
#    (some 70 KB). std::terminate still ends the program with abort().
# The C code is the simulated driver, which chooses its own flags.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-ffunction-sections>)
add_link_options($<$<LINK_LANGUAGE:CXX>:-Wl,--gc-sections>)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # 32-bit Windows symbols carry a leading underscore.
    add_link_options($<$<LINK_LANGUAGE:CXX>:-Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort>)
else()
    add_link_options($<$<LINK_LANGUAGE:CXX>:-Wl,--defsym,_ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort>)
endif()

# A shipped program throws the C++ library's own errors without the library's
# message-carrying exception classes (framework/runtime/library_throws.cpp):
# they bring a second string implementation along, some 55 KB of the 32-bit
# image. ld's --wrap sends every reference to the library's throw functions to
# the replacements there; nothing of the library is redefined. It also takes
# the members of std::string it calls from its own copy
# (framework/runtime/string_members.cpp), not from the library's object that
# holds them all, whose unwind tables keep every one (some 27 KB on i686).
# Should a new toolchain (or a newly called member) reach those objects some
# other way, the saving would be lost without a word: so after each link the
# map is checked (check_link_map.cmake), and the build fails naming the
# library member and the reference that pulled it in.
set(LIBRARY_THROW_FUNCTIONS
    _ZSt17__throw_bad_allocv
    _ZSt28__throw_bad_array_new_lengthv
    _ZSt20__throw_length_errorPKc
    _ZSt19__throw_logic_errorPKc
    _ZSt20__throw_out_of_rangePKc
    _ZSt24__throw_out_of_range_fmtPKcz
    _ZSt24__throw_invalid_argumentPKc
    _ZSt25__throw_bad_function_callv)
# The libstdc++ members that define the throw functions, the message-carrying
# exception classes, the second (copy-on-write) string and every std::string
# member at once.
set(LIBRARY_MEMBERS_NOT_LINKED functexcept.o cow-stdexcept.o stdexcept.o cow-string-inst.o string-inst.o)

function(trim_windows_program target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/framework/runtime/library_throws.cpp
                                     ${CMAKE_SOURCE_DIR}/framework/runtime/string_members.cpp)
    foreach(function ${LIBRARY_THROW_FUNCTIONS})
        target_link_options(${target} PRIVATE -Wl,--wrap=${function})
    endforeach()
    # The map is written by the link of ship_windows_program (symbols.cmake).
    string(REPLACE ";" "," members "${LIBRARY_MEMBERS_NOT_LINKED}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DMAP=$<TARGET_FILE:${target}>.map -DMEMBERS=${members}
                -P ${CMAKE_SOURCE_DIR}/cmake/check_link_map.cmake
        VERBATIM)
endfunction()
