// msi_action_probe.exe PACKAGE.msi DLL ENTRY DATA: calls one custom action of
// a DLL as Windows Installer would for a deferred or rollback action, with a
// session of PACKAGE (opened, never installed) whose CustomActionData is
// DATA, and prints the action's return value and each message it logged.
// Used where Wine's msiexec does not run the action itself (a rollback
// action: Wine rolls back by removing the product instead).
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <cstdio>

namespace {

using CustomAction = UINT(__stdcall*)(MSIHANDLE);

// What the action logs, one line each.
INT CALLBACK PrintMessage(LPVOID, UINT type, LPCSTR message) {
    if ((type & 0xFF000000U) == INSTALLMESSAGE_INFO && message != nullptr) std::printf("log: %s\n", message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: msi_action_probe PACKAGE.msi DLL ENTRY DATA\n");
        return 2;
    }
    ::MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    ::MsiSetExternalUIA(PrintMessage, INSTALLLOGMODE_INFO, nullptr);
    MSIHANDLE session = 0;
    const UINT opened = ::MsiOpenPackageA(argv[1], &session);
    if (opened != ERROR_SUCCESS) {
        std::fprintf(stderr, "msi_action_probe: %s does not open (%u)\n", argv[1], opened);
        return 2;
    }
    int status = 2;
    const HMODULE dll = ::LoadLibraryA(argv[2]);
    const auto action =
        dll != nullptr
            ? reinterpret_cast<CustomAction>(reinterpret_cast<void*>(::GetProcAddress(dll, argv[3])))
            : nullptr;
    if (action == nullptr) {
        std::fprintf(stderr, "msi_action_probe: no %s in %s\n", argv[3], argv[2]);
    } else if (::MsiSetPropertyA(session, "CustomActionData", argv[4]) != ERROR_SUCCESS) {
        std::fprintf(stderr, "msi_action_probe: CustomActionData cannot be set\n");
    } else {
        std::printf("returned %u\n", action(session));
        std::fflush(stdout);
        status = 0;
    }
    if (dll != nullptr) ::FreeLibrary(dll);
    ::MsiCloseHandle(session);
    return status;
}
