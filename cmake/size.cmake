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
# image. It takes the members of std::string it calls from its own copy
# (framework/runtime/string_members.cpp), not from the library's object that
# holds them all, whose unwind tables keep every one (some 27 KB on i686).
function(trim_windows_program target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/framework/runtime/library_throws.cpp
                                     ${CMAKE_SOURCE_DIR}/framework/runtime/string_members.cpp)
endfunction()
