// GraphicsDecision.dll: the sample package's custom actions.
//
// DecideOnGraphicsTest (deferred) runs orvanta-result.exe on the key Orvanta recorded
// to, writes what the tool said and the decision into the installation's log
// (MsiProcessMessage, INSTALLMESSAGE_INFO: the verbose log shows each line),
// records the decision as the value GraphicsTest of the package's key, and
// returns ERROR_INSTALL_FAILURE only where the decision fails the
// installation, which Windows Installer then rolls back (1603).
//
// UndoProgramsOnRollback (rollback) takes away, when the installation is
// rolled back, what Lumbrix and Orvanta made that Windows Installer's own
// rollback knows nothing of: the group's item and the group's folder (only
// when it is then empty), Orvanta's results and GraphicsTest. Lumbrix's
// clean-up deletions cannot be undone.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <string>

#include "common/registry_root.h"
#include "common/win32/registry_root_win32.h"
#include "common/win32/unique_file_handle.h"
#include "common/win32/unique_hkey.h"
#include "graphics_decision.h"

namespace {

using common::win32::UniqueFileHandle;

struct MsiHandleCloser {
    void operator()(MSIHANDLE handle) const { ::MsiCloseHandle(handle); }
};
using UniqueMsiHandle = common::UniqueHandle<MSIHANDLE, MsiHandleCloser>;
using graphics_decision::ToolRun;

// Bounds on what crosses from the package and from the tool.
constexpr DWORD kMaxActionData = 4096;
constexpr std::size_t kMaxOutput = 16 * 1024;
constexpr std::size_t kMaxLines = 40;
constexpr std::size_t kMaxLine = 400;
// orvanta-result reads seven registry values; far longer means it hangs.
constexpr DWORD kToolTimeoutMs = 60 * 1000;
constexpr DWORD kPollMs = 20;

void Log(MSIHANDLE install, const std::string& text) {
    // The text goes in field 1 under the template "[1]", so that brackets in
    // it are never read as the installer's formatting.
    const UniqueMsiHandle record(::MsiCreateRecord(1));
    ::MsiRecordSetStringA(record.Get(), 0, "[1]");
    ::MsiRecordSetStringA(record.Get(), 1, text.c_str());
    ::MsiProcessMessage(install, INSTALLMESSAGE_INFO, record.Get());
}

bool ReadActionData(MSIHANDLE install, std::string& data) {
    char buffer[kMaxActionData] = {};
    DWORD size = kMaxActionData;
    if (::MsiGetPropertyA(install, "CustomActionData", buffer, &size) != ERROR_SUCCESS) return false;
    data.assign(buffer, size < kMaxActionData ? size : kMaxActionData - 1);
    return true;
}

// Moves what the pipe holds into `output`, keeping at most kMaxOutput bytes.
void Drain(HANDLE pipe, std::string& output) {
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        char buffer[1024];
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
            got == 0)
            return;
        if (output.size() < kMaxOutput)
            output.append(buffer, got < kMaxOutput - output.size() ? got : kMaxOutput - output.size());
    }
}

// Runs `"tool" --registry key`, its output (standard output and error) into
// `output`; never waits longer than kToolTimeoutMs.
ToolRun RunTool(const std::string& tool, const std::string& key, std::string& output) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE rawRead = nullptr;
    HANDLE rawWrite = nullptr;
    if (!::CreatePipe(&rawRead, &rawWrite, &inherit, 0)) {
        run.why = "no pipe for orvanta-result (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    UniqueFileHandle readEnd(rawRead);
    UniqueFileHandle writeEnd(rawWrite);
    if (!::SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0)) {
        run.why = "no pipe for orvanta-result (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    std::string commandLine = "\"" + tool + "\" --registry " + key;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(tool.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        run.why = "orvanta-result could not be started (error " + std::to_string(::GetLastError()) + ")";
        return run;
    }
    UniqueFileHandle processHandle(process.hProcess);
    UniqueFileHandle threadHandle(process.hThread);
    writeEnd.Reset();  // the child holds the only write end now
    const ULONGLONG deadline = ::GetTickCount64() + kToolTimeoutMs;
    for (;;) {
        Drain(readEnd.Get(), output);
        if (::WaitForSingleObject(processHandle.Get(), kPollMs) == WAIT_OBJECT_0) break;
        if (::GetTickCount64() >= deadline) {
            ::TerminateProcess(processHandle.Get(), 2);
            run.why = "orvanta-result did not end within " + std::to_string(kToolTimeoutMs / 1000) + " s";
            return run;
        }
    }
    Drain(readEnd.Get(), output);
    DWORD status = 0;
    if (!::GetExitCodeProcess(processHandle.Get(), &status)) {
        run.why = "orvanta-result's exit status cannot be read";
        return run;
    }
    run.status = static_cast<int>(status);
    return run;
}

// Splits "ROOT\key" into the root's key and the subkey; false for an unknown root.
bool SplitKey(const std::string& rootAndKey, HKEY& root, std::string& subkey) {
    const std::size_t slash = rootAndKey.find('\\');
    if (slash == std::string::npos) return false;
    const auto named = common::RegistryRootFromName(std::string_view(rootAndKey).substr(0, slash));
    if (!named) return false;
    root = common::win32::RootHkey(*named);
    subkey = rootAndKey.substr(slash + 1);
    return true;
}

// GraphicsTest = state below ROOT\key, in this DLL's registry view (the
// package's: a 32-bit package's custom action is a 32-bit DLL).
void Record(MSIHANDLE install, const std::string& rootAndKey, const std::string& state) {
    HKEY root = nullptr;
    std::string subkey;
    if (!SplitKey(rootAndKey, root, subkey)) {
        Log(install, "GraphicsDecision: '" + rootAndKey + "' names no registry root; nothing recorded");
        return;
    }
    common::win32::UniqueHkey key;
    HKEY raw = nullptr;
    const LONG created = common::win32::Adopt(
        ::RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr), raw,
        key);
    const LONG set = created != ERROR_SUCCESS ? created
                                              : ::RegSetValueExA(key.Get(), "GraphicsTest", 0, REG_SZ,
                                                                 reinterpret_cast<const BYTE*>(state.c_str()),
                                                                 static_cast<DWORD>(state.size() + 1));
    if (set != ERROR_SUCCESS)
        Log(install, "GraphicsDecision: GraphicsTest not recorded (error " + std::to_string(set) + ")");
}

// Deletes a file, or a folder when it is empty; says what it removed, and
// what stays for another reason than not being there.
void Undo(MSIHANDLE install, const std::string& path, bool folder) {
    const BOOL done = folder ? ::RemoveDirectoryA(path.c_str()) : ::DeleteFileA(path.c_str());
    const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
    if (done) {
        Log(install, "Rollback: removed " + path);
    } else if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        Log(install, "Rollback: " + path + " stays (error " + std::to_string(error) + ")");
    }
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall UndoProgramsOnRollback(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseRollbackData(text, why) : std::nullopt;
    HKEY root = nullptr;
    std::string subkey;
    if (!data || !SplitKey(data->packageKey, root, subkey)) {
        Log(install, "Rollback: " + (why.empty() ? std::string("no usable rollback data") : why));
        return ERROR_SUCCESS;  // a rollback goes on whatever one of its actions finds
    }
    for (const std::string& folder : data->groupFolders) {
        Undo(install, folder + data->shortcut, false);
        Undo(install, folder.substr(0, folder.size() - 1), true);
    }
    const std::string results = subkey + "\\HostBasedModemData";
    if (::RegDeleteTreeA(root, results.c_str()) == ERROR_SUCCESS)
        Log(install, "Rollback: removed " + data->packageKey + "\\HostBasedModemData");
    common::win32::UniqueHkey key;
    HKEY raw = nullptr;
    if (common::win32::Adopt(::RegOpenKeyExA(root, subkey.c_str(), 0, KEY_SET_VALUE, &raw), raw, key) ==
            ERROR_SUCCESS &&
        ::RegDeleteValueA(key.Get(), "GraphicsTest") == ERROR_SUCCESS)
        Log(install, "Rollback: removed the value GraphicsTest");
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall DecideOnGraphicsTest(MSIHANDLE install) {
    std::string text;
    std::string why;
    const auto data =
        ReadActionData(install, text) ? graphics_decision::ParseActionData(text, why) : std::nullopt;
    if (!data) {
        Log(install, "GraphicsDecision: " + (why.empty() ? std::string("no custom action data") : why));
        return ERROR_INSTALL_FAILURE;
    }
    ToolRun run;
    if (data->testRan) {
        std::string output;
        run = RunTool(data->tool, data->resultKey, output);
        for (const std::string& line : graphics_decision::OutputLines(output, kMaxLines, kMaxLine))
            Log(install, "orvanta-result: " + line);
        if (run.status) Log(install, "orvanta-result: exit status " + std::to_string(*run.status));
    }
    const graphics_decision::Decision decision = graphics_decision::Decide(*data, run);
    Log(install, decision.words);
    Record(install, data->resultKey, decision.state);
    return decision.failInstallation ? ERROR_INSTALL_FAILURE : ERROR_SUCCESS;
}
