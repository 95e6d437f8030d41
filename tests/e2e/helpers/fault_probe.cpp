// fault_probe.exe: whether processor faults reach a program as Windows
// exceptions it can handle, as Wine's own guard pages and any program's
// structured exception handling need. Each mode provokes one fault, handles
// it in a vectored exception handler and prints one line:
//
//   fault_probe write   writes to a no-access page; the handler makes the page
//                       writable and lets the write run again
//   fault_probe read    the same with a read
//   fault_probe divide  an integer division by zero; the handler steps the
//                       instruction pointer past the division
//   fault_probe guard   touches a guard page (the first touch raises, the
//                       second succeeds as the guard is gone)
//
// Output: "code=<hex> access=<0 read, 1 write, -1 none> at=<offset from the
// page> value=<what the retried access saw>"; exit 0 when the handler saw one
// exception, 2 when it saw none, 3 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Seen {
    DWORD code = 0;
    long access = -1;
    ULONG_PTR address = 0;
    int count = 0;
};

Seen seen;
char* page = nullptr;
SYSTEM_INFO info;

// Bytes of the instruction `idiv dword ptr [reg]` / `div` the divide mode uses: the
// handler steps over it. Kept in a separate function so the compiler cannot fold it.
__attribute__((noinline)) int divide(volatile int* numerator, volatile int* denominator) {
    return *numerator / *denominator;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    seen.code = record->ExceptionCode;
    seen.count++;
    if (seen.count > 1) return EXCEPTION_CONTINUE_SEARCH;
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        if (record->NumberParameters >= 2) {
            seen.access = static_cast<long>(record->ExceptionInformation[0]);
            seen.address = record->ExceptionInformation[1];
        }
        DWORD old = 0;
        VirtualProtect(page, info.dwPageSize, PAGE_READWRITE, &old);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        // Resume after the faulting division with a result of 0. The division is
        // `idiv r/m32`: 2 bytes with a register operand, 3 with [reg+disp8]; the
        // compiler's choice is read from the ModRM byte.
        CONTEXT* context = pointers->ContextRecord;
#ifdef _WIN64
        auto* ip = reinterpret_cast<unsigned char*>(context->Rip);
#else
        auto* ip = reinterpret_cast<unsigned char*>(context->Eip);
#endif
        unsigned length = 2;
        if (ip[0] == 0xF7) {
            unsigned mod = ip[1] >> 6;
            unsigned rm = ip[1] & 7;
            length = 2 + (rm == 4 && mod != 3 ? 1 : 0) +
                     (mod == 1   ? 1
                      : mod == 2 ? 4
                                 : 0) +
                     (mod == 0 && rm == 5 ? 4 : 0);
        }
#ifdef _WIN64
        context->Rip += length;
        context->Rax = 0;
#else
        context->Eip += length;
        context->Eax = 0;
#endif
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (record->ExceptionCode == STATUS_GUARD_PAGE_VIOLATION) return EXCEPTION_CONTINUE_EXECUTION;
    return EXCEPTION_CONTINUE_SEARCH;
}

int report(long value) {
    long offset = seen.address ? static_cast<long>(seen.address - reinterpret_cast<ULONG_PTR>(page)) : -1;
    std::printf("code=%08lx access=%ld at=%ld value=%ld\n", static_cast<unsigned long>(seen.code),
                seen.access, offset, value);
    return seen.count == 1 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fault_probe write|read|divide|guard\n");
        return 3;
    }
    GetSystemInfo(&info);
    AddVectoredExceptionHandler(1, on_exception);
    const char* mode = argv[1];
    volatile char* target = nullptr;
    if (std::strcmp(mode, "write") == 0 || std::strcmp(mode, "read") == 0) {
        page = static_cast<char*>(
            VirtualAlloc(nullptr, info.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
        if (page == nullptr) return 3;
        target = page + 100;
        if (mode[0] == 'w') {
            *target = 42;
            return report(*target);
        }
        return report(*target);
    }
    if (std::strcmp(mode, "divide") == 0) {
        volatile int numerator = 7;
        volatile int denominator = 0;
        return report(divide(&numerator, &denominator));
    }
    if (std::strcmp(mode, "guard") == 0) {
        page = static_cast<char*>(
            VirtualAlloc(nullptr, info.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE | PAGE_GUARD));
        if (page == nullptr) return 3;
        target = page + 8;
        *target = 5;
        return report(*target);
    }
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 3;
}
