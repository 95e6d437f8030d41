// wintool's registry subcommands: read, write, enumerate and delete keys and
// values with the Reg* API, as the programs under test see them.
//
// Each takes "--view=32" or "--view=64" as its first argument to reach that
// registry view whatever wintool's own width (KEY_WOW64_32KEY /
// KEY_WOW64_64KEY on every open, create and delete); without it, wintool's
// own view, as a program of its width that asks for none.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/win32/unique_hkey.h"
#include "wintool_commands.h"

namespace wintool {

namespace {

struct KeyPath {
    HKEY root;
    std::string subkey;
};

KeyPath ParseKey(const std::string& text) {
    static const struct {
        const char* name;
        HKEY root;
    } roots[] = {
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKLM", HKEY_LOCAL_MACHINE},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCU", HKEY_CURRENT_USER},
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_USERS", HKEY_USERS},
        {"HKU", HKEY_USERS},
    };
    size_t slash = text.find('\\');
    std::string head = text.substr(0, slash);
    for (const auto& root : roots) {
        if (_stricmp(head.c_str(), root.name) == 0)
            return {root.root, slash == std::string::npos ? std::string() : text.substr(slash + 1)};
    }
    Fail(2, "unknown registry root in '%s'", text.c_str());
}

using Key = common::win32::UniqueHkey;
using common::win32::Adopt;

const char* TypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return nullptr;
    }
}

std::string TypeText(DWORD type) {
    const char* name = TypeName(type);
    return name ? name : std::to_string(type);
}

// The view asked for by a leading --view=32|64, taken off the arguments:
// the flag to add to every access mask (0: this process's own view).
REGSAM TakeView(Args& args) {
    if (args.empty() || args[0].compare(0, 7, "--view=") != 0) return 0;
    const std::string bits = args[0].substr(7);
    args.erase(args.begin());
    if (bits == "32") return KEY_WOW64_32KEY;
    if (bits == "64") return KEY_WOW64_64KEY;
    Fail(2, "--view=%s: expected --view=32 or --view=64", bits.c_str());
}

void OpenKey(const std::string& keyText, REGSAM access, Key& key) {
    KeyPath path = ParseKey(keyText);
    HKEY raw = nullptr;
    LONG rc = Adopt(RegOpenKeyExA(path.root, path.subkey.c_str(), 0, access, &raw), raw, key);
    if (rc != ERROR_SUCCESS) Fail(3, "cannot open key %s (error %ld)", keyText.c_str(), rc);
}

DWORD ParseType(const std::string& text) {
    for (DWORD type : {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD})
        if (_stricmp(text.c_str(), TypeName(type)) == 0) return type;
    return static_cast<DWORD>(ParseUnsigned(text, "value type"));
}

// DATA: REG_DWORD/REG_QWORD a number (decimal, 0x-hex, negative allowed);
// REG_SZ/REG_EXPAND_SZ the text (stored with its terminator);
// REG_MULTI_SZ strings separated by '|'; anything else hex bytes.
std::vector<BYTE> EncodeData(DWORD type, const std::string& data) {
    std::vector<BYTE> bytes;
    if (type == REG_DWORD) {
        auto v = static_cast<DWORD>(ParseUnsigned(data, "REG_DWORD data"));
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    } else if (type == REG_QWORD) {
        auto v = static_cast<unsigned long long>(ParseUnsigned(data, "REG_QWORD data"));
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        bytes.assign(data.begin(), data.end());
        bytes.push_back(0);
    } else if (type == REG_MULTI_SZ) {
        for (char c : data) bytes.push_back(c == '|' ? 0 : static_cast<BYTE>(c));
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        bytes = ParseHexBytes(data);
    }
    return bytes;
}

}  // namespace

int CmdRegread(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 2, "regread [--view=32|64] KEY VALUE");
    Key key;
    OpenKey(args[0], KEY_QUERY_VALUE | view, key);
    DWORD type = 0;
    DWORD size = 0;
    const char* name = args[1].c_str();
    LONG rc = RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS) Fail(3, "no value '%s' in %s (error %ld)", name, args[0].c_str(), rc);
    std::vector<BYTE> data(size + 1, 0);
    rc = RegQueryValueExA(key.Get(), name, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS) Fail(4, "cannot read '%s' (error %ld)", name, rc);
    std::printf("%s %s\n", TypeText(type).c_str(), HexBytes(data.data(), size).c_str());
    return 0;
}

int CmdRegwrite(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 4, "regwrite [--view=32|64] KEY VALUE TYPE DATA");
    KeyPath path = ParseKey(args[0]);
    Key key;
    HKEY raw = nullptr;
    LONG rc = Adopt(RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                                    nullptr, &raw, nullptr),
                    raw, key);
    if (rc != ERROR_SUCCESS) Fail(3, "cannot create key %s (error %ld)", args[0].c_str(), rc);
    DWORD type = ParseType(args[2]);
    std::vector<BYTE> bytes = EncodeData(type, args[3]);
    rc = RegSetValueExA(key.Get(), args[1].c_str(), 0, type, bytes.empty() ? nullptr : bytes.data(),
                        static_cast<DWORD>(bytes.size()));
    if (rc != ERROR_SUCCESS) Fail(4, "cannot write '%s' (error %ld)", args[1].c_str(), rc);
    return 0;
}

int CmdRegdelkey(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 1, "regdelkey [--view=32|64] KEY");
    KeyPath path = ParseKey(args[0]);
    if (path.subkey.empty()) Fail(2, "refusing to delete a registry root");
    LONG rc = ERROR_SUCCESS;
    if (view == 0) {
        rc = RegDeleteTreeA(path.root, path.subkey.c_str());
    } else {
        // RegDeleteTree takes no view: open the key in the view, empty it,
        // then delete the key itself in the same view.
        Key key;
        HKEY raw = nullptr;
        rc = Adopt(
            RegOpenKeyExA(path.root, path.subkey.c_str(), 0,
                          DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | view, &raw),
            raw, key);
        if (rc == ERROR_SUCCESS) rc = RegDeleteTreeA(key.Get(), nullptr);
        if (rc == ERROR_SUCCESS) rc = RegDeleteKeyExA(path.root, path.subkey.c_str(), view, 0);
    }
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        Fail(4, "cannot delete %s (error %ld)", args[0].c_str(), rc);
    return 0;
}

int CmdRegdelvalue(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 2, "regdelvalue [--view=32|64] KEY VALUE");
    Key key;
    OpenKey(args[0], KEY_SET_VALUE | view, key);
    LONG rc = RegDeleteValueA(key.Get(), args[1].c_str());
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        Fail(4, "cannot delete value '%s' (error %ld)", args[1].c_str(), rc);
    return 0;
}

// Several REG_DWORD values in one run: NAME=VALUE sets, NAME= deletes.
int CmdRegdwords(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 1, "regdwords [--view=32|64] KEY NAME=VALUE...");
    KeyPath path = ParseKey(args[0]);
    Key key;
    HKEY raw = nullptr;
    LONG rc = Adopt(RegCreateKeyExA(path.root, path.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                                    nullptr, &raw, nullptr),
                    raw, key);
    if (rc != ERROR_SUCCESS) Fail(3, "cannot create key %s (error %ld)", args[0].c_str(), rc);
    for (size_t i = 1; i < args.size(); ++i) {
        size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) Fail(2, "expected NAME=VALUE, got '%s'", args[i].c_str());
        std::string name = args[i].substr(0, eq);
        std::string value = args[i].substr(eq + 1);
        if (value.empty()) {
            rc = RegDeleteValueA(key.Get(), name.c_str());
            if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
                Fail(4, "cannot delete value '%s' (error %ld)", name.c_str(), rc);
            continue;
        }
        std::vector<BYTE> bytes = EncodeData(REG_DWORD, value);
        rc = RegSetValueExA(key.Get(), name.c_str(), 0, REG_DWORD, bytes.data(),
                            static_cast<DWORD>(bytes.size()));
        if (rc != ERROR_SUCCESS) Fail(4, "cannot write '%s' (error %ld)", name.c_str(), rc);
    }
    return 0;
}

// Subkeys as "K<TAB>name", values as "V<TAB>name<TAB>TYPE<TAB>hex".
int CmdRegenum(Args args) {
    const REGSAM view = TakeView(args);
    Need(args, 1, "regenum [--view=32|64] KEY");
    Key key;
    OpenKey(args[0], KEY_READ | view, key);
    for (DWORD i = 0;; ++i) {
        char name[512];
        DWORD length = sizeof(name);
        LONG rc = RegEnumKeyExA(key.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        std::printf("K\t%s\n", name);
    }
    for (DWORD i = 0;; ++i) {
        char name[16384];
        DWORD nameLength = sizeof(name);
        DWORD type = 0;
        DWORD size = 0;
        LONG rc = RegEnumValueA(key.Get(), i, name, &nameLength, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 1, 0);
        nameLength = sizeof(name);
        rc = RegEnumValueA(key.Get(), i, name, &nameLength, nullptr, &type, data.data(), &size);
        if (rc != ERROR_SUCCESS) break;
        std::printf("V\t%s\t%s\t%s\n", name, TypeText(type).c_str(), HexBytes(data.data(), size).c_str());
    }
    return 0;
}

}  // namespace wintool
