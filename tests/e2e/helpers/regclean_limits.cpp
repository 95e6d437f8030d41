// regclean_runner limits: the time of clean-ups whose counts are far beyond
// the limits.
#include <cstdio>
#include <string>

#include "lumbrix/core/config_limits.h"
#include "regclean_common.h"

namespace regclean {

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

}  // namespace regclean
