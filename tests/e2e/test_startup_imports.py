"""What each shipped program imports, DLL by DLL and function by function, for both
architectures. Windows loads every imported DLL, and every DLL that one imports, before
the program's first line runs, so an import is paid for by every run, whether the run uses
it or not (comdlg32 alone brought shell32, comctl32, shlwapi and ole32 into each start,
some 14 MiB and three times the CPU of an empty program under Wine; libssp's guard set-up
loaded a cryptographic provider). What only a rare command needs is loaded when that
command runs (framework/src/common_dialogs.cpp). A new import is a deliberate change: add
it below, with the part of the run that needs it."""
import unittest
from pathlib import Path

from pe_image import PeImage

REPO = Path(__file__).resolve().parents[2]
ARCHS = ("i686", "x86_64")

# What every program of the framework imports: the C runtime's start and heap, the C++
# runtime's exceptions and thread-safe statics (the i686 unwinder looks for a shared libgcc
# with LoadLibrary and FreeLibrary), the stack protector's guard (SystemFunction036 is
# RtlGenRandom) and its end (TerminateProcess), the common dialogs' loading (LoadLibraryA,
# GetProcAddress, GetSystemDirectoryA), the framework's windows, menus, accelerators and
# files, its print command (gdi32: every process that uses user32 has it loaded), and the
# trace a dropped failure leaves (OutputDebugStringA, in the kernel32 every program has).
SHARED = {
    "i686": {
        "advapi32.dll": "RegCloseKey SystemFunction036",
        "gdi32.dll": "DeleteDC EndDoc EndPage StartDocA StartPage",
        "kernel32.dll": "CloseHandle CreateFileA CreateSemaphoreW DeleteCriticalSection EnterCriticalSection "
                        "FreeLibrary GetCurrentProcess GetCurrentThreadId GetLastError GetModuleFileNameA "
                        "GetModuleHandleA GetProcAddress GetStartupInfoA GetSystemDirectoryA GlobalFree "
                        "InitializeCriticalSection LeaveCriticalSection LoadLibraryA OutputDebugStringA "
                        "ReleaseSemaphore SetLastError SetUnhandledExceptionFilter Sleep TerminateProcess "
                        "TlsAlloc TlsFree TlsGetValue TlsSetValue VirtualProtect VirtualQuery "
                        "WaitForSingleObject WriteFile",
        "msvcrt.dll": "__argc __getmainargs __initenv __p___argv __p__acmdln __p__commode __p__fmode "
                      "__set_app_type __setusermatherr _amsg_exit _cexit _initterm _iob _onexit abort calloc "
                      "exit fprintf free fwrite malloc memchr memcmp memcpy memmove memset realloc signal "
                      "strcmp strlen strncmp vfprintf",
        "user32.dll": "BeginPaint CreateWindowExA DefWindowProcA DestroyWindow DispatchMessageA EnableMenuItem "
                      "EndPaint GetClassInfoExA GetClientRect GetDlgItem GetMenuItemCount GetMenuItemID "
                      "GetMessageA GetParent GetWindowLongA GetWindowTextA GetWindowTextLengthA IsWindow "
                      "LoadAcceleratorsA LoadCursorA LoadIconA LoadMenuA LoadStringA MessageBoxA MoveWindow "
                      "PostQuitMessage RegisterClassExA SetWindowLongA ShowWindow TranslateAcceleratorA "
                      "TranslateMessage UpdateWindow",
    },
    "x86_64": {
        "advapi32.dll": "RegCloseKey SystemFunction036",
        "gdi32.dll": "DeleteDC EndDoc EndPage StartDocA StartPage",
        "kernel32.dll": "CloseHandle CreateFileA CreateSemaphoreW DeleteCriticalSection EnterCriticalSection "
                        "GetCurrentProcess GetCurrentThreadId GetLastError GetModuleFileNameA GetModuleHandleA "
                        "GetProcAddress GetStartupInfoA GetSystemDirectoryA GlobalFree InitializeCriticalSection "
                        "LeaveCriticalSection LoadLibraryA OutputDebugStringA RaiseException ReleaseSemaphore "
                        "RtlCaptureContext "
                        "RtlLookupFunctionEntry RtlUnwindEx RtlVirtualUnwind SetLastError "
                        "SetUnhandledExceptionFilter Sleep TerminateProcess TlsAlloc TlsFree TlsGetValue "
                        "TlsSetValue VirtualProtect VirtualQuery WaitForSingleObject WriteFile "
                        "__C_specific_handler",
        "msvcrt.dll": "__argc __argv __getmainargs __initenv __iob_func __set_app_type __setusermatherr _acmdln "
                      "_amsg_exit _cexit _commode _fmode _initterm _onexit abort calloc exit fprintf free fwrite "
                      "malloc memchr memcmp memcpy memmove memset realloc signal strcmp strlen strncmp vfprintf",
        "user32.dll": "BeginPaint CreateWindowExA DefWindowProcA DestroyWindow DispatchMessageA EnableMenuItem "
                      "EndPaint GetClassInfoExA GetClientRect GetDlgItem GetMenuItemCount GetMenuItemID "
                      "GetMessageA GetParent GetWindowLongPtrA GetWindowTextA GetWindowTextLengthA IsWindow "
                      "LoadAcceleratorsA LoadCursorA LoadIconA LoadMenuA LoadStringA MessageBoxA MoveWindow "
                      "PostQuitMessage RegisterClassExA SetWindowLongPtrA ShowWindow TranslateAcceleratorA "
                      "TranslateMessage UpdateWindow",
    },
}

# What each program's own job needs, the same on both architectures.
OWN = {
    # The result values, the driver's device, the dialogs, the text pane, the scroll
    # timer and the move test's placements.
    "Orvanta.exe": {
        "advapi32.dll": "RegCreateKeyA RegSetValueExA",
        "kernel32.dll": "DeviceIoControl",
        "user32.dll": "DialogBoxParamA EndDialog GetSystemMetrics GetWindowRect KillTimer SendMessageA SetTimer "
                      "SetWindowPos SetWindowTextA",
    },
    # The clean-up rules' registry calls, Lumbrix.dat (and its size, which weighs a read in the
    # clean-up's bound), the code page's lead bytes, the wait for the group's window, and the
    # Program Manager DDE conversation.
    "Lumbrix.exe": {
        "advapi32.dll": "RegDeleteKeyA RegDeleteValueA RegEnumKeyExA RegOpenKeyA RegQueryValueExA",
        "kernel32.dll": "GetFileAttributesExA GetPrivateProfileIntA GetPrivateProfileStringA GetTickCount64 "
                        "IsDBCSLeadByte",
        "user32.dll": "DdeClientTransaction DdeConnect DdeCreateStringHandleA DdeDisconnect DdeFreeStringHandle "
                      "DdeInitializeA DdeUninitialize FindWindowA PostMessageA",
    },
}


def expected_imports(arch, program):
    expected = {}
    for table in (SHARED[arch], OWN[program]):
        for dll, names in table.items():
            expected.setdefault(dll, set()).update(names.split())
    return expected


def actual_imports(arch, program):
    path = REPO / "dist" / arch / program
    if not path.is_file():
        raise AssertionError("%s is missing: build it with `make cross-%s`" % (path, arch))
    actual = {}
    for dll, names in PeImage(path).imported_functions().items():
        actual.setdefault(dll.lower(), set()).update(names)
    return actual


def differences(expected, actual):
    """Lines naming each DLL or function imported beyond the list, and each one listed but
    no longer imported."""
    lines = []
    for dll in sorted(set(expected) | set(actual)):
        added = sorted(actual.get(dll, set()) - expected.get(dll, set()))
        gone = sorted(expected.get(dll, set()) - actual.get(dll, set()))
        if dll not in expected:
            lines.append("new DLL %s: %s" % (dll, " ".join(added)))
        elif dll not in actual:
            lines.append("%s is no longer imported" % dll)
        else:
            if added:
                lines.append("%s: new %s" % (dll, " ".join(added)))
            if gone:
                lines.append("%s: no longer %s" % (dll, " ".join(gone)))
    return lines


class StartupImportsTest(unittest.TestCase):
    def test_each_program_imports_what_its_start_up_needs_and_nothing_more(self):
        for arch in ARCHS:
            for program in OWN:
                with self.subTest(arch=arch, program=program):
                    found = differences(expected_imports(arch, program), actual_imports(arch, program))
                    self.assertEqual(found, [], "every run pays for an import; if the change is meant, "
                                                "update the lists in this file:\n  " + "\n  ".join(found))

    def test_a_difference_names_the_dll_and_the_function(self):
        expected = {"user32.dll": {"MessageBoxA"}, "gdi32.dll": {"EndDoc"}}
        actual = {"user32.dll": {"MessageBoxA", "SetTimer"}, "comdlg32.dll": {"GetOpenFileNameA"}}
        self.assertEqual(differences(expected, actual), [
            "new DLL comdlg32.dll: GetOpenFileNameA",
            "gdi32.dll is no longer imported",
            "user32.dll: new SetTimer",
        ])


if __name__ == "__main__":
    unittest.main()
