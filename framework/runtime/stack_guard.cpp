// The stack protector's guard value and its failure handlers, linked into each
// shipped program in place of the compiler's libssp. libssp seeds the guard
// from CryptGenRandom, and acquiring a cryptographic provider at start-up loads
// the provider's DLLs into every run (about 4 MiB and twice the CPU of an empty
// program under Wine). RtlGenRandom is the system's random source behind
// CryptGenRandom itself, in advapi32, which the programs use already.
//
// A check that fails ends the process at once with STATUS_STACK_BUFFER_OVERRUN,
// as the platform's own /GS checks do: nothing of the damaged program runs any
// more, no handler, no message box that would hold an unattended run.
#include <windows.h>
#include <ntsecapi.h>

#include <cstdint>

extern "C" {

// Read by every protected function's prologue and epilogue.
std::uintptr_t __stack_chk_guard = 0;

[[noreturn]] void __stack_chk_fail() {
    constexpr UINT kStackBufferOverrun = 0xC0000409;
    ::TerminateProcess(::GetCurrentProcess(), kStackBufferOverrun);
    __builtin_trap();
}

// _FORTIFY_SOURCE's checked copies call this when a copy would overrun.
[[noreturn]] void __chk_fail() { __stack_chk_fail(); }

}  // extern "C"

namespace {

// Before every other constructor, so that the guard is set before any code of
// the program runs. Itself unprotected: it changes the value its own check
// would compare against.
[[gnu::constructor(101), gnu::no_stack_protector]] void SeedStackGuard() {
    std::uintptr_t value = 0;
    if (::RtlGenRandom(&value, sizeof(value)) && value != 0) {
        __stack_chk_guard = value;
        return;
    }
    // No random source: the terminator canary (a zero, a newline and 0xFF),
    // which string copies cannot write across, as libssp falls back to.
    value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    bytes[sizeof(value) - 1] = 0xFF;
    bytes[sizeof(value) - 2] = '\n';
    __stack_chk_guard = value;
}

}  // namespace
