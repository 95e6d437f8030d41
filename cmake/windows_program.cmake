# A shipped GUI program: its Win32 side (every .cpp of win32/ but the one that
# defines the application object) as a library that the program and the
# end-to-end test helpers link, so that linking the library starts nothing and
# the helpers drive the very adapters that ship; then the program itself from
# that one file and its resource script, hardened, trimmed and shipped to
# dist/<arch>/.
#
#   add_windows_program(NAME <Program> MAIN win32/<x>_main.cpp RC res/<X>.rc
#                       LIBRARY <program>_win32 LINKS <libraries of the Win32 side>)
function(add_windows_program)
    cmake_parse_arguments(ARG "" "NAME;MAIN;RC;LIBRARY" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_MAIN})
    add_library(${ARG_LIBRARY} STATIC ${sources})
    target_link_libraries(${ARG_LIBRARY} PUBLIC ${ARG_LINKS})
    set_project_warnings(${ARG_LIBRARY})

    add_executable(${ARG_NAME} WIN32 ${ARG_MAIN} ${ARG_RC})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBRARY})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DIST_DIR})
    harden_windows_program(${ARG_NAME})
    trim_windows_program(${ARG_NAME})
    ship_windows_program(${ARG_NAME})
    set_project_warnings(${ARG_NAME})
endfunction()
