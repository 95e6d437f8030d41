#pragma once
// Watches the heap through the sanitizer allocator: the size of the largest
// block allocated while a watch is armed, and the usable size of a block.
// Works with AddressSanitizer from gcc and from clang, in the libFuzzer build
// and in the corpus replay alike.
#include <cstddef>

namespace fuzz {

// Installs the allocator hook once; then Arm() starts a watch, Disarm() ends
// it and gives the largest block allocated meanwhile (0 when none).
class AllocationWatch {
public:
    static void Arm();
    static std::size_t Disarm();
    static bool Armed();
};

// The size the caller asked for when `block` was allocated.
std::size_t AllocatedSize(const void* block);

}  // namespace fuzz
