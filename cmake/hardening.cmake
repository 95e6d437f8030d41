# The hardening of every Windows image, each flag written once here.
#
# All Windows C++ code, libraries and test helpers included, gets the stack
# protector and _FORTIFY_SOURCE (which works only in optimised code: the
# Release build's -Os, size.cmake). The simulated driver is C and chooses its
# own flags.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fstack-protector-strong>)
add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:_FORTIFY_SOURCE=2>)
add_link_options($<$<LINK_LANGUAGE:CXX>:-fstack-protector-strong>)

# Every shipped image, the driver's included: ASLR (high-entropy on 64-bit)
# and DEP, and no link time stamp, so that two builds give the same bytes.
function(harden_windows_image target)
    target_link_options(${target} PRIVATE -Wl,--dynamicbase,--nxcompat -Wl,--no-insert-timestamp)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
    endif()
endfunction()

# Fully static: no mingw runtime DLL to carry, or to be found in a test
# prefix. Shipped programs, tools and the test programs alike.
function(link_windows_static target)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()

# A user-mode program (subsystem `windows` or `console`): static, and a 32-bit
# one may use the whole address space 64-bit Windows gives it.
function(harden_user_program target subsystem)
    harden_windows_image(${target})
    link_windows_static(${target})
    target_link_options(${target} PRIVATE -m${subsystem})
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_link_options(${target} PRIVATE -Wl,--large-address-aware)
    endif()
endfunction()

# The GUI programs: the stack protector's guard and failure handlers are the
# programs' own (framework/runtime/stack_guard.cpp), seeded without loading a
# cryptographic provider into every run.
# `console` as a second argument gives a console program (a test probe).
function(harden_windows_program target)
    set(subsystem windows)
    if(ARGC GREATER 1)
        set(subsystem ${ARGV1})
    endif()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/framework/runtime/stack_guard.cpp)
    harden_user_program(${target} ${subsystem})
endfunction()
