// regclean_runner bench: the time of a checked walk over many subkeys.
#include <cstdio>
#include <string>

#include "regclean_common.h"

namespace regclean {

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

    char ini[512];
    std::snprintf(ini, sizeof ini,
                  "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                  "Del_StartKey=%s\\Walk\nDel_CheckItem=Marker\nDel_CheckValue=%s\nDel_Type=%d\n"
                  "Del_ItemNum=1\nDel_Item0=Drop\n",
                  base, variant == "fail" ? "no" : "yes", variant == "delete" ? 3 : 1);
    if (!WriteText(iniPath, ini)) return 2;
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

}  // namespace regclean
