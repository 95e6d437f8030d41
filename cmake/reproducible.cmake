# Two builds of the same sources in different folders give the same bytes
# (`make reproducible` shows it):
#  - no absolute path of the source or the build tree reaches an object file
#    (debug information, __FILE__). The symbols name sources as /src/<path in
#    the tree> (in gdb: `set substitute-path /src <checkout>`); the build tree,
#    when it lies inside the source tree, maps by the later, longer prefix to
#    /build;
#  - the linker writes no time stamp into an image (-Wl,--no-insert-timestamp,
#    with the hardening flags and in the driver's link);
#  - the preferred base of a DLL (the driver is one) is the fixed default, not
#    one the linker derives from the output path;
#  - sources and resources are linked in the order of the sorted file lists of
#    the CMakeLists.
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=/src>
                    $<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=/build>)
add_link_options(-Wl,--disable-auto-image-base)
