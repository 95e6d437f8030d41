#include "script_registry.h"

#define NAME_CHARS 64

static WCHAR g_paramsBuf[PATH_MAX_CHARS + 1];
static UNICODE_STRING g_paramsPath;

BOOLEAN MsScriptInit(const UNICODE_STRING* registryPath) {
    static const char suffix[] = "\\Parameters";
    ULONG count = registryPath->Length / sizeof(WCHAR);
    ULONG i, n = 0;
    if (count + sizeof(suffix) > PATH_MAX_CHARS) return FALSE;
    for (i = 0; i < count; ++i) g_paramsBuf[n++] = registryPath->Buffer[i];
    for (i = 0; suffix[i]; ++i) g_paramsBuf[n++] = (WCHAR)suffix[i];
    g_paramsBuf[n] = 0;
    RtlInitUnicodeString(&g_paramsPath, g_paramsBuf);
    return TRUE;
}

MS_SCRIPT* MsScriptOpen(void) {
    OBJECT_ATTRIBUTES oa;
    HANDLE key = NULL;
    InitializeObjectAttributes(&oa, &g_paramsPath, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
    if (!NT_SUCCESS(ZwOpenKey(&key, KEY_QUERY_VALUE, &oa))) return NULL;
    return (MS_SCRIPT*)key;
}

void MsScriptClose(MS_SCRIPT* script) {
    if (script) ZwClose((HANDLE)script);
}

static BOOLEAN QueryValue(MS_SCRIPT* script, const char* name, ULONG wantType, UCHAR* out, ULONG outCap,
                          ULONG* outLen) {
    UCHAR buf[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + 2 * (PATH_MAX_CHARS + 1)];
    PKEY_VALUE_PARTIAL_INFORMATION info = (PKEY_VALUE_PARTIAL_INFORMATION)buf;
    WCHAR wideName[NAME_CHARS + 1];
    UNICODE_STRING valueName;
    ULONG got = 0, i;
    if (!script) return FALSE;
    for (i = 0; name[i] && i < NAME_CHARS; ++i) wideName[i] = (WCHAR)(UCHAR)name[i];
    if (name[i]) return FALSE;
    wideName[i] = 0;
    RtlInitUnicodeString(&valueName, wideName);
    if (!NT_SUCCESS(
            ZwQueryValueKey((HANDLE)script, &valueName, KeyValuePartialInformation, buf, sizeof(buf), &got)))
        return FALSE;
    if (info->Type != wantType || info->DataLength > outCap) return FALSE;
    RtlCopyMemory(out, info->Data, info->DataLength);
    *outLen = info->DataLength;
    return TRUE;
}

BOOLEAN MsScriptQueryDword(MS_SCRIPT* script, const char* name, ULONG* value) {
    UCHAR data[4];
    ULONG len = 0;
    if (!QueryValue(script, name, REG_DWORD, data, sizeof(data), &len) || len != 4) return FALSE;
    *value = (ULONG)data[0] | ((ULONG)data[1] << 8) | ((ULONG)data[2] << 16) | ((ULONG)data[3] << 24);
    return TRUE;
}

BOOLEAN MsScriptQueryText(MS_SCRIPT* script, const char* name, WCHAR* buf, ULONG capChars) {
    const ULONG charBytes = (ULONG)sizeof(WCHAR);
    ULONG len = 0;
    if (capChars < 2) return FALSE;
    if (!QueryValue(script, name, REG_SZ, (UCHAR*)buf, (capChars - 1) * charBytes, &len)) return FALSE;
    buf[len / charBytes] = 0;
    /* A REG_SZ usually carries its terminator; only the characters count. */
    while (len >= charBytes && buf[len / charBytes - 1] == 0) len -= charBytes;
    return len >= 2 * charBytes;
}
