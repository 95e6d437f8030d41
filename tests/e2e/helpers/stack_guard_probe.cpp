// The shipped programs' stack protector (framework/runtime/stack_guard.cpp),
// linked and hardened as the programs are:
//
//   stack_guard_probe guard   prints "guard=<hex>": the guard value this run got
//   stack_guard_probe smash   overruns a local buffer byte by byte; the guard's
//                             check at the function's return ends the process
//   stack_guard_probe overcopy  overruns it with one memset, which the checked
//                             copies of _FORTIFY_SOURCE refuse
// Either prints "returned" only if the overrun went unnoticed. The length
// (default 64, the buffer holds 16) comes from SMASH_LENGTH at run time, so that
// the compiler neither sees nor refuses the overrun.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

void Print(const char* text) {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
                nullptr);
}

[[gnu::noinline]] void OverrunByteByByte(std::size_t length) {
    char buffer[16];
    char* volatile out = buffer;
    for (std::size_t i = 0; i < length; ++i) out[i] = 'A';
    Print(buffer[0] == 'A' ? "" : "?");
}

[[gnu::noinline]] void OverrunInOneCopy(std::size_t length) {
    char buffer[16];
    std::memset(buffer, 'A', length);
    Print(buffer[0] == 'A' ? "" : "?");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
        char line[64];
        std::snprintf(line, sizeof(line), "guard=%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
        Print(line);
        return 0;
    }
    const char* lengthText = std::getenv("SMASH_LENGTH");
    const std::size_t length = lengthText ? std::strtoul(lengthText, nullptr, 10) : 64;
    if (argc == 2 && std::strcmp(argv[1], "smash") == 0) {
        OverrunByteByByte(length);
        Print("returned\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "overcopy") == 0) {
        OverrunInOneCopy(length);
        Print("returned\n");
        return 0;
    }
    Print("usage: stack_guard_probe guard|smash|overcopy\n");
    return 2;
}
