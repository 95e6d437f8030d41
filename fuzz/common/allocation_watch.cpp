#include "allocation_watch.h"

#include <atomic>

// The sanitizer allocator's public interface (declared here because gcc does
// not ship its header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace fuzz {

namespace {

std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_largest{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!g_armed.load(std::memory_order_relaxed)) return;
    if (size > g_largest.load(std::memory_order_relaxed)) g_largest.store(size, std::memory_order_relaxed);
}

void OnFree(const volatile void*) {}

bool InstallHooks() {
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return true;
}

}  // namespace

void AllocationWatch::Arm() {
    static const bool installed = InstallHooks();
    (void)installed;
    g_largest.store(0, std::memory_order_relaxed);
    g_armed.store(true, std::memory_order_relaxed);
}

std::size_t AllocationWatch::Disarm() {
    g_armed.store(false, std::memory_order_relaxed);
    return g_largest.load(std::memory_order_relaxed);
}

bool AllocationWatch::Armed() { return g_armed.load(std::memory_order_relaxed); }

std::size_t AllocatedSize(const void* block) { return __sanitizer_get_allocated_size(block); }

}  // namespace fuzz
