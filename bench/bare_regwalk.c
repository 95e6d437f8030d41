/* The yardstick of Lumbrix's checked clean-up walk: the rule read from the
 * same configuration file (Del_Registry_0 with a check value and no parent
 * key: every subkey of the start key is a candidate), then every subkey
 * opened, its check value read and compared, and closed again; a subkey that
 * passes loses the rule's values (type 1). Only HKEY_CURRENT_USER, the root of
 * the benchmark. Plain C on the bare Win32 API.
 *
 *   bare_regwalk.exe <configuration file>
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define SECTION "Del_Registry_0"

static void DeleteValues(HKEY key, const char* file) {
    char name[16], value[256];
    int count = (int)GetPrivateProfileIntA(SECTION, "Del_ItemNum", 0, file), i;
    for (i = 0; i < count && i < 1000; ++i) {
        snprintf(name, sizeof(name), "Del_Item%d", i);
        GetPrivateProfileStringA(SECTION, name, "", value, sizeof(value), file);
        RegDeleteValueA(key, value);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    char start[256], item[256], expected[256], name[256];
    BYTE data[256];
    HKEY startKey;
    DWORD index;
    (void)instance, (void)previous, (void)commandLine, (void)show;
    if (__argc != 2) return 2;
    GetPrivateProfileStringA(SECTION, "Del_StartKey", "", start, sizeof(start), __argv[1]);
    GetPrivateProfileStringA(SECTION, "Del_CheckItem", "", item, sizeof(item), __argv[1]);
    GetPrivateProfileStringA(SECTION, "Del_CheckValue", "", expected, sizeof(expected), __argv[1]);
    if (RegOpenKeyA(HKEY_CURRENT_USER, start, &startKey) != ERROR_SUCCESS) return 0;
    for (index = 0;; ++index) {
        DWORD length = sizeof(name), size = sizeof(data);
        HKEY subkey;
        if (RegEnumKeyExA(startKey, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        if (RegOpenKeyA(startKey, name, &subkey) != ERROR_SUCCESS) continue;
        if (RegQueryValueExA(subkey, item, NULL, NULL, data, &size) == ERROR_SUCCESS &&
            strnlen((const char*)data, size) == strlen(expected) &&
            memcmp(data, expected, strlen(expected)) == 0)
            DeleteValues(subkey, __argv[1]);
        RegCloseKey(subkey);
    }
    RegCloseKey(startKey);
    return 0;
}
