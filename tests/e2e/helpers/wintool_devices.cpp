// wintool's device and process subcommands: open a device file, send it a
// control request and show the reply, wait for a process to end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "wintool_commands.h"

namespace wintool {

int CmdOpen(Args args) {
    Need(args, 1, "open PATH");
    HANDLE h =
        CreateFileA(args[0].c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(1, "cannot open %s (error %lu)", args[0].c_str(), GetLastError());
    CloseHandle(h);
    std::printf("opened\n");
    return 0;
}

// Prints "ok=<0|1> error=<GetLastError> returned=<n> reply=<hex of the whole output buffer>".
int CmdIoctl(Args args) {
    std::string outText;
    bool hasOut = TakeOption(args, "--out", outText);
    Need(args, 2, "ioctl PATH CODE [HEXBYTES] [--out N]");
    DWORD code = static_cast<DWORD>(ParseUnsigned(args[1], "control code"));
    std::vector<BYTE> in = args.size() > 2 ? ParseHexBytes(args[2]) : std::vector<BYTE>();
    size_t outSize = hasOut ? static_cast<size_t>(ParseUnsigned(outText, "output size")) : in.size();
    // Output bytes the call does not write stay 0xbd.
    std::vector<BYTE> buffer(std::max<size_t>(std::max(in.size(), outSize), 1), 0xBD);
    std::copy(in.begin(), in.end(), buffer.begin());
    HANDLE h =
        CreateFileA(args[0].c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) Fail(1, "cannot open %s (error %lu)", args[0].c_str(), GetLastError());
    DWORD returned = 0xDEADBEEF;
    SetLastError(0);
    BOOL ok =
        DeviceIoControl(h, code, in.empty() ? nullptr : buffer.data(), static_cast<DWORD>(in.size()),
                        outSize ? buffer.data() : nullptr, static_cast<DWORD>(outSize), &returned, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    std::printf("ok=%d error=%lu returned=%ld reply=%s\n", ok ? 1 : 0, static_cast<unsigned long>(error),
                returned == 0xDEADBEEF ? -1L : static_cast<long>(returned),
                HexBytes(buffer.data(), outSize).c_str());
    return 0;
}

int CmdPidWait(Args args) {
    Need(args, 2, "pid-wait PID MS");
    DWORD pid = static_cast<DWORD>(ParseUnsigned(args[0], "process id"));
    DWORD wait = static_cast<DWORD>(ParseUnsigned(args[1], "wait"));
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) {
        std::printf("gone\n");
        return 0;
    }
    DWORD rc = WaitForSingleObject(process, wait);
    DWORD exitCode = 0;
    if (rc == WAIT_OBJECT_0) GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    if (rc != WAIT_OBJECT_0)
        Fail(1, "process %lu still runs after %lu ms", static_cast<unsigned long>(pid),
             static_cast<unsigned long>(wait));
    std::printf("exited %lu\n", static_cast<unsigned long>(exitCode));
    return 0;
}

int CmdWow64(Args args) {
    Need(args, 1, "wow64 PID|self");
    HANDLE process = GetCurrentProcess();
    bool own = args[0] == "self";
    if (!own) {
        DWORD pid = static_cast<DWORD>(ParseUnsigned(args[0], "process id"));
        process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process)
            Fail(1, "cannot open process %lu (error %lu)", static_cast<unsigned long>(pid), GetLastError());
    }
    // TRUE only for a 32-bit process on a 64-bit system.
    BOOL wow64 = FALSE;
    BOOL ok = IsWow64Process(process, &wow64);
    DWORD error = GetLastError();
    if (!own) CloseHandle(process);
    if (!ok) Fail(1, "IsWow64Process failed (error %lu)", static_cast<unsigned long>(error));
    std::printf("%d\n", wow64 ? 1 : 0);
    return 0;
}

}  // namespace wintool
