# The release version is written in one place, the file VERSION at the top of
# the tree (major.minor.patch). The resource scripts take it from the generated
# version.h; the release archive is named after it.
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION RELEASE_VERSION LIMIT_COUNT 1)
if(NOT RELEASE_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "VERSION must hold major.minor.patch, not '${RELEASE_VERSION}'")
endif()
set(RELEASE_VERSION_MAJOR ${CMAKE_MATCH_1})
set(RELEASE_VERSION_MINOR ${CMAKE_MATCH_2})
set(RELEASE_VERSION_PATCH ${CMAKE_MATCH_3})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
