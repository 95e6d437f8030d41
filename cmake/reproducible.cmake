# Two builds of the same sources in different folders give the same bytes
# (`make reproducible` shows it): no absolute path of the source or the build
# tree reaches an object file (debug information, __FILE__), and the linker
# writes no time stamp into an image (-Wl,--no-insert-timestamp, with the
# hardening flags and in the driver's link). The order of sources and
# resources is fixed by the sorted file lists of the CMakeLists.
# The symbols then name sources as /src/<path in the tree> (in gdb:
# `set substitute-path /src <checkout>`); the build tree, when it lies inside
# the source tree, maps by the later, longer prefix to /build.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=/src>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=/build>)
