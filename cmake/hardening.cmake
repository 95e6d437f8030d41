# Flags for the shipped Windows programs: fully static (no mingw runtime DLLs
# to carry), stack protector, ASLR and DEP, reproducible images.
# _FORTIFY_SOURCE works only in optimised code: -Os, as the rest of the build
# (size.cmake). The stack protector's guard and failure handlers are the
# programs' own (framework/runtime/stack_guard.cpp), seeded without loading a
# cryptographic provider into every run.
function(harden_windows_program target)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/framework/runtime/stack_guard.cpp)
    target_compile_options(${target} PRIVATE -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Os)
    target_link_options(${target} PRIVATE
        -static -static-libgcc -static-libstdc++ -fstack-protector-strong
        -mwindows -Wl,--dynamicbase,--nxcompat -Wl,--no-insert-timestamp)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
    else()
        target_link_options(${target} PRIVATE -Wl,--large-address-aware)
    endif()
endfunction()
