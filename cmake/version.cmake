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
include_directories(${CMAKE_BINARY_DIR}/generated)

# Who makes the release, as every shipped file's version resource says.
set(RELEASE_COMPANY "Host Modem Tools")
set(RELEASE_PRODUCT "Orvanta and Lumbrix")
set(RELEASE_COPYRIGHT "Copyright (C) 2026-2027 Host Modem Tools")
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)

# The manifest of a shipped image, generated into the build's generated/
# folder (where the resource scripts find it) from cmake/program.manifest.in:
#   release_manifest(<file name> NAME <assembly name> DESCRIPTION <text>
#                    [LEVEL asInvoker|requireAdministrator]   an .exe's execution level
#                    [DPI_AWARE]                               per-monitor DPI aware (v2)
#                    [RC <resource script>])                   rebuilt when it changes
# An image without LEVEL (a DLL) has no trustInfo: only a process's own
# manifest sets the execution level.
function(release_manifest file)
    cmake_parse_arguments(M "DPI_AWARE" "NAME;DESCRIPTION;LEVEL;RC" "" ${ARGN})
    set(MANIFEST_NAME ${M_NAME})
    set(MANIFEST_DESCRIPTION ${M_DESCRIPTION})
    set(MANIFEST_TRUST_INFO "")
    if(M_LEVEL)
        string(CONCAT MANIFEST_TRUST_INFO
               "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
               "    <security>\n      <requestedPrivileges>\n"
               "        <requestedExecutionLevel level=\"${M_LEVEL}\" uiAccess=\"false\"/>\n"
               "      </requestedPrivileges>\n    </security>\n  </trustInfo>\n")
    endif()
    set(MANIFEST_WINDOWS_SETTINGS "")
    if(M_DPI_AWARE)
        string(CONCAT MANIFEST_WINDOWS_SETTINGS
               "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n    <windowsSettings>\n"
               "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>\n"
               "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
               "PerMonitorV2, PerMonitor</dpiAwareness>\n"
               "    </windowsSettings>\n  </application>\n")
    endif()
    set(RELEASE_VERSION ${RELEASE_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/cmake/program.manifest.in ${CMAKE_BINARY_DIR}/generated/${file} @ONLY)
    if(M_RC)
        set_property(SOURCE ${M_RC} APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/${file}
                     ${CMAKE_BINARY_DIR}/generated/version.h)
    endif()
endfunction()
