// regclean_runner.exe: Lumbrix's registry clean-up engine over the real Win32
// registry and profile adapters, inside a Wine prefix.
//
//   regclean_runner clean INI_PATH
//       runs CRegCleaner::CleanRegistry over the file (a full Windows path).
//   regclean_runner selfcheck SUBKEY
//       checks, below HKEY_CURRENT_USER\SUBKEY (made and removed here), the
//       behaviour of the Registry and ProfileReader adapters that the
//       in-memory fakes of the unit tests copy; prints one "name=value" line
//       per fact for the test to compare.
//   regclean_runner bench COUNT pass|fail|delete
//       times a checked walk over COUNT subkeys of the key
//       HKEY_CURRENT_USER\Software\LumbrixBench\Walk: every subkey passes the check and loses a
//       value (pass), none passes (fail), or every one is deleted (delete).
//   regclean_runner limits
//       times a clean-up whose counts are far beyond the limits: Del_RegNum=2147483647 with no
//       rule sections (every rule runs on the defaults), then one rule with
//       Del_ItemNum=2147483647 naming one value more than the limit on a key that holds them.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "config_limits.h"
#include "profile_reader_win32.h"
#include "reg_cleaner.h"
#include "registry_win32.h"

namespace {

lumbrix::RegKey Key(HKEY key) { return reinterpret_cast<lumbrix::RegKey>(key); }
using Root = lumbrix::RegistryRoot;

bool CreateKey(HKEY parent, const std::string& path, HKEY* out = nullptr) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    if (out != nullptr) {
        *out = key;
    } else {
        RegCloseKey(key);
    }
    return true;
}

bool SetBytes(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
    return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

// Deletes every subkey of `key` (one level, leaves only), last first, so that
// the registry never has to move the ones behind a deleted key.
void DeleteLeavesBackwards(HKEY key) {
    DWORD count = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = count; i-- > 0;) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            RegDeleteKeyA(key, name);
    }
}

// The path of the file `name` in the temporary folder. False, with `path`
// empty, when the folder cannot be had or the whole path does not fit.
bool TempFilePath(const char* name, char (&path)[MAX_PATH]) {
    path[0] = '\0';
    const DWORD length = GetTempPathA(MAX_PATH, path);
    if (length == 0 || length >= MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    return common::CopyToField(path, std::string_view(path, length), common::IfTooLong::Empty, name);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int Clean(const char* iniPath) {
    lumbrix::win32::Win32Registry registry;
    lumbrix::win32::Win32ProfileReader profile;
    lumbrix::CRegCleaner cleaner(registry, profile);
    cleaner.CleanRegistry(iniPath);
    return 0;
}

// ---- selfcheck --------------------------------------------------------------

void Fact(const char* name, const std::string& value) { std::printf("%s=%s\n", name, value.c_str()); }
void Fact(const char* name, bool value) { Fact(name, std::string(value ? "1" : "0")); }
void Fact(const char* name, long value) { Fact(name, std::to_string(value)); }

std::string Names(lumbrix::Registry& registry, lumbrix::RegKey key) {
    std::string list;
    std::string name;
    for (std::uint32_t i = 0; registry.EnumKey(key, i, name); ++i) list += (i ? "," : "") + name;
    return list;
}

int SelfCheck(const std::string& base) {
    lumbrix::win32::Win32Registry registry;
    HKEY root = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    if (!CreateKey(HKEY_CURRENT_USER, base, &root)) {
        std::fprintf(stderr, "cannot create HKCU\\%s\n", base.c_str());
        return 2;
    }

    // An empty path gives back the very key passed in, for an open key and a root.
    lumbrix::RegKey same = 0;
    Fact("open_empty_same_key", registry.OpenKey(Key(root), "", same) && same == Key(root));
    same = 0;
    Fact("open_empty_root_same_key", registry.OpenKey(registry.Root(Root::CurrentUser), "", same) &&
                                         same == registry.Root(Root::CurrentUser));
    // Each root the core names is the platform's predefined key.
    Fact("predefined_values_match", registry.Root(Root::ClassesRoot) == Key(HKEY_CLASSES_ROOT) &&
                                        registry.Root(Root::CurrentUser) == Key(HKEY_CURRENT_USER) &&
                                        registry.Root(Root::LocalMachine) == Key(HKEY_LOCAL_MACHINE) &&
                                        registry.Root(Root::Users) == Key(HKEY_USERS) &&
                                        registry.Root(Root::CurrentConfig) == Key(HKEY_CURRENT_CONFIG) &&
                                        registry.Root(Root::DynData) == Key(HKEY_DYN_DATA));
    Fact("open_leading_backslash", registry.OpenKey(registry.Root(Root::CurrentUser), "\\" + base, same));
    Fact("open_other_case_and_trailing_backslash", [&] {
        lumbrix::RegKey k = 0;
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
    Fact("enum_order", Names(registry, Key(order)));
    Fact("delete_a0", registry.DeleteKey(Key(order), "a0"));
    Fact("enum_after_delete", Names(registry, Key(order)));
    std::string atFive;
    registry.EnumKey(Key(order), 5, atFive);
    Fact("index5_after_delete", atFive);
    RegCloseKey(order);

    // Deleting: a key with subkeys stays; an empty path deletes the key passed in.
    CreateKey(root, "parent\\child");
    Fact("delete_key_with_subkeys", registry.DeleteKey(Key(root), "parent"));
    Fact("key_with_subkeys_still_there", [&] {
        lumbrix::RegKey k = 0;
        if (!registry.OpenKey(Key(root), "parent", k)) return false;
        registry.CloseKey(k);
        return true;
    }());
    HKEY self = nullptr;
    CreateKey(root, "self", &self);
    Fact("delete_empty_path", registry.DeleteKey(Key(self), ""));
    Fact("deleted_self_gone", [&] {
        lumbrix::RegKey k = 0;
        if (!registry.OpenKey(Key(root), "self", k)) return true;
        registry.CloseKey(k);
        return false;
    }());
    std::string none;
    Fact("enum_on_deleted_key", registry.EnumKey(Key(self), 0, none));
    RegCloseKey(self);
    Fact("delete_missing_key", registry.DeleteKey(Key(root), "missing"));

    // A subkey name longer than the 256-byte buffer cannot be enumerated.
    HKEY longNames = nullptr;
    CreateKey(root, "longnames", &longNames);
    Fact("create_256_char_name", CreateKey(longNames, std::string(256, 'k')));
    std::string got;
    Fact("enum_256_char_name", registry.EnumKey(Key(longNames), 0, got));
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
        const bool ok = registry.QueryValue(Key(root), name, buffer, size);
        const std::string fact = std::string("query_") + (*name ? name : "unnamed");
        Fact(fact.c_str(), ok ? "ok:" + std::to_string(size) : std::string("fail"));
    }
    Fact("delete_value_unnamed", registry.DeleteValue(Key(root), ""));
    Fact("delete_value_unnamed_again", registry.DeleteValue(Key(root), ""));
    Fact("delete_value_other_case", registry.DeleteValue(Key(root), "SZ255"));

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
    for (const char* key : {"neg", "hex", "lead", "empty", "word", "nope"}) {
        const std::string fact = std::string("profile_int_") + key;
        Fact(fact.c_str(), static_cast<long>(profile.GetInt(iniPath, "Sec", key, 77)));
    }
    DeleteFileA(iniPath);

    RegCloseKey(root);
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    return 0;
}

// ---- bench ------------------------------------------------------------------

int Bench(long count, const std::string& variant) {
    const char* const base = "Software\\LumbrixBench";
    char iniPath[MAX_PATH];
    if (!TempFilePath("regclean_bench.ini", iniPath)) {
        std::fprintf(stderr, "no usable temporary folder\n");
        return 2;
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
    HKEY walk = nullptr;
    if (!CreateKey(HKEY_CURRENT_USER, std::string(base) + "\\Walk", &walk)) return 2;

    LARGE_INTEGER t0, t1, t2, t3;
    QueryPerformanceCounter(&t0);
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sub%07ld", i);
        HKEY sub = nullptr;
        if (!CreateKey(walk, name, &sub)) return 3;
        SetBytes(sub, "Marker", REG_SZ, "yes", 4);
        SetBytes(sub, "Drop", REG_SZ, "x", 2);
        RegCloseKey(sub);
    }
    QueryPerformanceCounter(&t1);

    if (FILE* f = std::fopen(iniPath, "w")) {
        std::fprintf(f,
                     "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                     "Del_StartKey=%s\\Walk\nDel_CheckItem=Marker\nDel_CheckValue=%s\nDel_Type=%d\n"
                     "Del_ItemNum=1\nDel_Item0=Drop\n",
                     base, variant == "fail" ? "no" : "yes", variant == "delete" ? 3 : 1);
        std::fclose(f);
    }
    Clean(iniPath);
    QueryPerformanceCounter(&t2);

    // One registry round trip, for scale: the walk costs a few per subkey.
    const int calls = 2000;
    SetBytes(walk, "Probe", REG_SZ, "p", 2);
    LARGE_INTEGER c0, c1;
    QueryPerformanceCounter(&c0);
    for (int i = 0; i < calls; ++i) {
        BYTE data[16];
        DWORD size = sizeof data;
        RegQueryValueExA(walk, "Probe", nullptr, nullptr, data, &size);
    }
    QueryPerformanceCounter(&c1);

    DWORD left = 0;
    RegQueryInfoKeyA(walk, nullptr, nullptr, nullptr, &left, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    DeleteLeavesBackwards(walk);
    RegCloseKey(walk);
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
    DeleteFileA(iniPath);
    QueryPerformanceCounter(&t3);

    const double walkSeconds = Seconds(t1, t2);
    std::printf(
        "variant=%s subkeys=%ld left=%lu create_s=%.3f walk_s=%.3f us_per_subkey=%.2f "
        "us_per_registry_call=%.2f cleanup_s=%.3f\n",
        variant.c_str(), count, static_cast<unsigned long>(left), Seconds(t0, t1), walkSeconds,
        walkSeconds * 1e6 / static_cast<double>(count > 0 ? count : 1), Seconds(c0, c1) * 1e6 / calls,
        Seconds(t2, t3));
    return 0;
}

// ---- limits -----------------------------------------------------------------

bool WriteText(const char* path, const std::string& text) {
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

int Limits() {
    const char* const base = "Software\\LumbrixBench";
    char iniPath[MAX_PATH];
    if (!TempFilePath("regclean_limits.ini", iniPath)) {
        std::fprintf(stderr, "no usable temporary folder\n");
        return 2;
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
    HKEY values = nullptr;
    if (!CreateKey(HKEY_CURRENT_USER, std::string(base) + "\\Values", &values)) return 2;

    // Rules: none of the sections exists, so each rule reads its defaults.
    LARGE_INTEGER t0, t1, t2;
    if (!WriteText(iniPath, "[Del_Registry]\nDel_RegNum=2147483647\n")) return 2;
    QueryPerformanceCounter(&t0);
    Clean(iniPath);
    QueryPerformanceCounter(&t1);

    // Values: one more named, and present, than a rule may delete.
    std::string ini =
        "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
        "Del_StartKey=" +
        std::string(base) + "\\Values\nDel_DoubleCheck=0\nDel_Type=1\nDel_ItemNum=2147483647\n";
    for (int k = 0; k <= lumbrix::kMaxValuesPerRule; ++k) {
        const std::string name = "V" + std::to_string(k);
        SetBytes(values, name.c_str(), REG_SZ, "x", 2);
        ini += "Del_Item" + std::to_string(k) + "=" + name + "\n";
    }
    if (!WriteText(iniPath, ini)) return 2;
    QueryPerformanceCounter(&t2);
    Clean(iniPath);
    LARGE_INTEGER t3;
    QueryPerformanceCounter(&t3);

    DWORD left = 0;
    RegQueryInfoKeyA(values, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &left, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(values);
    RegDeleteTreeA(HKEY_CURRENT_USER, base);
    DeleteFileA(iniPath);
    std::printf("max_rules=%d rules_s=%.3f max_values=%d values_named=%d values_left=%lu values_s=%.3f\n",
                lumbrix::kMaxRules, Seconds(t0, t1), lumbrix::kMaxValuesPerRule,
                lumbrix::kMaxValuesPerRule + 1, static_cast<unsigned long>(left), Seconds(t2, t3));
    return 0;
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: regclean_runner clean INI_PATH | selfcheck SUBKEY | bench COUNT pass|fail|delete | limits\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "limits") return Limits();
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "clean") return Clean(argv[2]);
    if (command == "selfcheck") return SelfCheck(argv[2]);
    if (command == "bench" && argc >= 4) {
        const std::string variant = argv[3];
        if (variant != "pass" && variant != "fail" && variant != "delete") return Usage();
        return Bench(std::strtol(argv[2], nullptr, 10), variant);
    }
    return Usage();
}
