// regclean_runner selfcheck: the behaviour of the Registry, ProfileReader and
// WindowFinder adapters that the in-memory fakes of the unit tests copy, one "name=value"
// line per fact for the test to compare.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "regclean_common.h"
#include "lumbrix/win32/profile_reader_win32.h"
#include "lumbrix/win32/reg_key_win32.h"
#include "lumbrix/win32/registry_win32.h"
#include "lumbrix/win32/window_finder_win32.h"

namespace regclean {
namespace {

using lumbrix::win32::FromHkey;
using Root = lumbrix::RegistryRoot;

void Fact(const char* name, const std::string& value) { std::printf("%s=%s\n", name, value.c_str()); }
void Fact(const char* name, bool value) { Fact(name, std::string(value ? "1" : "0")); }
void Fact(const char* name, long value) { Fact(name, std::to_string(value)); }

// Bytes from 0x80 up as \xNN, so that a fact stays ASCII.
std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out;
}

std::string Names(lumbrix::Registry& registry, lumbrix::RegKey key) {
    std::string list;
    std::string name;
    for (std::uint32_t i = 0; registry.EnumKey(key, i, name); ++i) list += (i ? "," : "") + Escaped(name);
    return list;
}

// Names in code page 1252 as created, then asked for in another case.
struct FoldPair {
    const char* created;
    const char* asked;
};
constexpr FoldPair kFoldPairs[] = {
    {"Abc", "aBC"},                            // A-Z
    {"Caf\xc9", "CAF\xe9"},                    // E acute
    {"\x8a\x8c\x8e\x9f", "\x9a\x9c\x9e\xff"},  // S caron, OE, Z caron, Y diaeresis
    {"\xc0\xde", "\xe0\xfe"},                  // the ends of the accented capitals
    {"\xd7", "\xf7"},                          // multiplication and division signs: no pair
};

}  // namespace

int SelfCheck(const std::string& base) {
    lumbrix::win32::Win32Registry registry;
    HKEY root = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    if (!CreateKey(HKEY_CURRENT_USER, base, &root)) {
        std::fprintf(stderr, "cannot create HKCU\\%s\n", base.c_str());
        return 2;
    }

    // An empty path gives back the very key passed in, for an open key and a root.
    lumbrix::RegKey same = lumbrix::kNoRegKey;
    Fact("open_empty_same_key", registry.OpenKey(FromHkey(root), "", same) && same == FromHkey(root));
    same = lumbrix::kNoRegKey;
    Fact("open_empty_root_same_key", registry.OpenKey(registry.Root(Root::CurrentUser), "", same) &&
                                         same == registry.Root(Root::CurrentUser));
    // Each root the core names is the platform's predefined key.
    Fact("predefined_values_match", registry.Root(Root::ClassesRoot) == FromHkey(HKEY_CLASSES_ROOT) &&
                                        registry.Root(Root::CurrentUser) == FromHkey(HKEY_CURRENT_USER) &&
                                        registry.Root(Root::LocalMachine) == FromHkey(HKEY_LOCAL_MACHINE) &&
                                        registry.Root(Root::Users) == FromHkey(HKEY_USERS) &&
                                        registry.Root(Root::CurrentConfig) == FromHkey(HKEY_CURRENT_CONFIG) &&
                                        registry.Root(Root::DynData) == FromHkey(HKEY_DYN_DATA));
    Fact("open_leading_backslash", registry.OpenKey(registry.Root(Root::CurrentUser), "\\" + base, same));
    Fact("open_other_case_and_trailing_backslash", [&] {
        lumbrix::RegKey k = lumbrix::kNoRegKey;
        std::string upper = base;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!registry.OpenKey(registry.Root(Root::CurrentUser), upper + "\\", k)) return false;
        registry.CloseKey(k);
        return true;
    }());

    // Enumeration order, and subkeys moving down an index after a deletion.
    HKEY order = nullptr;
    CreateKey(root, "order", &order);
    for (const char* name :
         {"b", "a_", "aB", "AZ", "a0", "_x", "[k", "~t", "Zeta", "alpha", "a", "A1", "a-b", "a`"})
        CreateKey(order, name);
    Fact("enum_order", Names(registry, FromHkey(order)));
    Fact("delete_a0", registry.DeleteKey(FromHkey(order), "a0"));
    Fact("enum_after_delete", Names(registry, FromHkey(order)));
    std::string atFive;
    registry.EnumKey(FromHkey(order), 5, atFive);
    Fact("index5_after_delete", atFive);
    RegCloseKey(order);

    // Names in another case, accented letters included, for keys and values;
    // and the order of names whose bytes lie above 0x7f.
    HKEY fold = nullptr;
    CreateKey(root, "fold", &fold);
    for (std::size_t n = 0; n < sizeof kFoldPairs / sizeof kFoldPairs[0]; ++n) {
        const FoldPair& pair = kFoldPairs[n];
        HKEY created = nullptr;
        CreateKey(fold, pair.created, &created);
        SetBytes(created, pair.created, REG_SZ, "x", 2);
        lumbrix::RegKey k = lumbrix::kNoRegKey;
        const bool opened = registry.OpenKey(FromHkey(fold), pair.asked, k);
        if (opened) registry.CloseKey(k);
        lumbrix::RegValueBuffer buffer;
        std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        const bool read = registry.QueryValue(FromHkey(created), pair.asked, buffer, size);
        RegCloseKey(created);
        Fact(("fold_key_" + std::to_string(n)).c_str(), opened);
        Fact(("fold_value_" + std::to_string(n)).c_str(), read);
    }
    RegCloseKey(fold);
    HKEY foldOrder = nullptr;
    CreateKey(root, "fold_order", &foldOrder);
    for (const char* name : {"z", "\xe9", "\x9a", "\xc1", "\x80", "\xff", "\xb5"}) CreateKey(foldOrder, name);
    Fact("fold_enum_order", Names(registry, FromHkey(foldOrder)));
    RegCloseKey(foldOrder);

    // Deleting: a key with subkeys stays; an empty path deletes the key passed in.
    CreateKey(root, "parent\\child");
    Fact("delete_key_with_subkeys", registry.DeleteKey(FromHkey(root), "parent"));
    Fact("key_with_subkeys_still_there", [&] {
        lumbrix::RegKey k = lumbrix::kNoRegKey;
        if (!registry.OpenKey(FromHkey(root), "parent", k)) return false;
        registry.CloseKey(k);
        return true;
    }());
    HKEY self = nullptr;
    CreateKey(root, "self", &self);
    Fact("delete_empty_path", registry.DeleteKey(FromHkey(self), ""));
    Fact("deleted_self_gone", [&] {
        lumbrix::RegKey k = lumbrix::kNoRegKey;
        if (!registry.OpenKey(FromHkey(root), "self", k)) return true;
        registry.CloseKey(k);
        return false;
    }());
    std::string none;
    Fact("enum_on_deleted_key", registry.EnumKey(FromHkey(self), 0, none));
    RegCloseKey(self);
    Fact("delete_missing_key", registry.DeleteKey(FromHkey(root), "missing"));

    // A subkey name longer than the 256-byte buffer cannot be enumerated.
    HKEY longNames = nullptr;
    CreateKey(root, "longnames", &longNames);
    Fact("create_256_char_name", CreateKey(longNames, std::string(256, 'k')));
    std::string got;
    Fact("enum_256_char_name", registry.EnumKey(FromHkey(longNames), 0, got));
    RegCloseKey(longNames);

    // Values: 256 bytes fit, 257 do not; a text value carries its zero byte;
    // names without regard to case; the empty name is the unnamed value.
    const std::string fits(255, 'x');
    const std::string over(256, 'y');
    std::vector<unsigned char> bin256(256, 'q');
    std::vector<unsigned char> bin257(257, 'q');
    SetBytes(root, "sz255", REG_SZ, fits.c_str(), 256);
    SetBytes(root, "sz256", REG_SZ, over.c_str(), 257);
    SetBytes(root, "bin256", REG_BINARY, bin256.data(), 256);
    SetBytes(root, "bin257", REG_BINARY, bin257.data(), 257);
    SetBytes(root, "nozero", REG_BINARY, "abc", 3);
    SetBytes(root, "", REG_SZ, "unnamed", 8);
    for (const char* name : {"sz255", "sz256", "bin256", "bin257", "nozero", "", "NOZERO", "missing"}) {
        lumbrix::RegValueBuffer buffer;
        buffer.fill(0xbd);
        std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        const bool ok = registry.QueryValue(FromHkey(root), name, buffer, size);
        const std::string fact = std::string("query_") + (*name ? name : "unnamed");
        Fact(fact.c_str(), ok ? "ok:" + std::to_string(size) : std::string("fail"));
    }
    Fact("delete_value_unnamed", registry.DeleteValue(FromHkey(root), ""));
    Fact("delete_value_unnamed_again", registry.DeleteValue(FromHkey(root), ""));
    Fact("delete_value_other_case", registry.DeleteValue(FromHkey(root), "SZ255"));

    // The profile reader: texts cut to the buffer, defaults, integers.
    char iniPath[MAX_PATH];
    if (!TempFilePath("regclean_selfcheck.ini", iniPath)) {
        std::fprintf(stderr, "no usable temporary folder\n");
        RegCloseKey(root);
        RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
        return 2;
    }
    if (FILE* f = std::fopen(iniPath, "w")) {
        std::fprintf(f,
                     "[Sec]\nlong=%s\nneg=-1\nhex=0x10\nlead=  12abc\nempty=\nword=abc\n quoted = \"q v\" \n",
                     std::string(300, 'z').c_str());
        std::fclose(f);
    }
    lumbrix::win32::Win32ProfileReader profile;
    Fact("profile_long_256", static_cast<long>(profile.GetString(iniPath, "Sec", "long", "", 256).size()));
    Fact("profile_long_512", static_cast<long>(profile.GetString(iniPath, "Sec", "long", "", 512).size()));
    Fact("profile_section_other_case", profile.GetString(iniPath, "SEC", "LONG", "", 4));
    Fact("profile_quoted", profile.GetString(iniPath, "Sec", "quoted", "", 256));
    Fact("profile_missing_key", profile.GetString(iniPath, "Sec", "nope", "dflt", 256));
    Fact("profile_missing_long_default",
         static_cast<long>(profile.GetString(iniPath, "Sec", "nope", std::string(300, 'd'), 256).size()));
    Fact("profile_missing_file", profile.GetString("C:\\no\\such\\file.ini", "Sec", "long", "dflt", 256));
    // The file as written in text mode: each of its eight lines ends in CR LF.
    Fact("profile_file_bytes", static_cast<long>(profile.FileBytes(iniPath)));
    Fact("profile_missing_file_bytes", static_cast<long>(profile.FileBytes("C:\\no\\such\\file.ini")));
    for (const char* key : {"neg", "hex", "lead", "empty", "word", "nope"}) {
        const std::string fact = std::string("profile_int_") + key;
        Fact(fact.c_str(), static_cast<long>(profile.GetInt(iniPath, "Sec", key, 77)));
    }
    // Section and key names in another case, accented letters included.
    std::string foldIni;
    for (const FoldPair& pair : kFoldPairs)
        foldIni += std::string("[") + pair.created + "]\n" + pair.created + "=1\n";
    WriteText(iniPath, foldIni);
    for (std::size_t n = 0; n < sizeof kFoldPairs / sizeof kFoldPairs[0]; ++n) {
        const FoldPair& pair = kFoldPairs[n];
        Fact(("profile_fold_section_" + std::to_string(n)).c_str(),
             profile.GetString(iniPath, pair.asked, pair.created, "0", 256));
        Fact(("profile_fold_key_" + std::to_string(n)).c_str(),
             profile.GetString(iniPath, pair.created, pair.asked, "0", 256));
    }
    DeleteFileA(iniPath);

    // The window finder: titles in another case, accented letters included
    // (hidden top-level windows of this thread, named after `base`).
    lumbrix::win32::Win32WindowFinder windows;
    for (std::size_t n = 0; n < sizeof kFoldPairs / sizeof kFoldPairs[0]; ++n) {
        const FoldPair& pair = kFoldPairs[n];
        HWND window = CreateWindowExA(0, "STATIC", (base + " " + pair.created).c_str(), WS_POPUP, 0, 0, 10,
                                      10, nullptr, nullptr, nullptr, nullptr);
        const lumbrix::WindowHandle found = windows.FindTopLevel(base + " " + pair.asked);
        Fact(("window_fold_" + std::to_string(n)).c_str(),
             window != nullptr &&
                 found == static_cast<lumbrix::WindowHandle>(reinterpret_cast<std::uintptr_t>(window)));
        if (window != nullptr) DestroyWindow(window);
    }

    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    return 0;
}

}  // namespace regclean
