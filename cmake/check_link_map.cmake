# cmake -DMAP=<program>.map -DMEMBERS=a.o,b.o -P check_link_map.cmake
#
# Fails when the link map shows that a libstdc++ archive member of MEMBERS was
# linked into the program, naming the member and the reference that pulled it
# in (the map's "Archive member included to satisfy reference by file" list).
if(NOT EXISTS "${MAP}")
    message(FATAL_ERROR "check_link_map: no link map ${MAP}")
endif()
file(STRINGS "${MAP}" lines)
string(REPLACE "," ";" members "${MEMBERS}")
set(found "")
set(pending "")
foreach(line IN LISTS lines)
    # The list of archive members comes first; the rest names them again.
    if(line MATCHES "^(Discarded input sections|Allocating common symbols|Memory Configuration)")
        break()
    endif()
    if(pending)
        # The reference is on the member's own line or, after a long path, on the next.
        string(STRIP "${line}" why)
        string(APPEND found "\n  libstdc++.a(${pending}), for ${why}")
        set(pending "")
    endif()
    foreach(member IN LISTS members)
        string(REPLACE "." "\\." pattern "${member}")
        # A member's own line starts with its path; the lines naming referencing files are indented.
        if(line MATCHES "^[^ \t].*libstdc\\+\\+\\.a\\(${pattern}\\)(.*)$")
            string(STRIP "${CMAKE_MATCH_1}" why)
            if(why)
                string(APPEND found "\n  libstdc++.a(${member}), for ${why}")
            else()
                set(pending "${member}")
            endif()
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "${MAP}: the link pulled in what framework/runtime/library_throws.cpp and "
                        "string_members.cpp keep out (the message-carrying exception classes, their "
                        "string, the library's object of every std::string member):${found}\n"
                        "Send the reference to a replacement there, or add the std::string member "
                        "to string_members.cpp (cmake/size.cmake), or measure and "
                        "accept the larger program.")
endif()
