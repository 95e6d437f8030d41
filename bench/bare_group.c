/* The yardstick of Lumbrix making a program group: the same configuration
 * file read as far as the group needs it, and the same Program Manager DDE
 * conversations (one per command: CreateGroup, one AddItem per item,
 * ExitProgman), and nothing else. Plain C on the bare Win32 API.
 *
 *   bare_group.exe <configuration file>
 */
#include <windows.h>
#include <ddeml.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_ITEMS 50

static HDDEDATA CALLBACK NoAnswer(UINT type, UINT format, HCONV conversation, HSZ a, HSZ b, HDDEDATA data,
                                  ULONG_PTR c, ULONG_PTR d) {
    (void)type, (void)format, (void)conversation, (void)a, (void)b, (void)data, (void)c, (void)d;
    return NULL;
}

static void Execute(DWORD instance, const char* command) {
    HSZ progman = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    HCONV conversation;
    DWORD result = 0;
    if (!progman) return;
    conversation = DdeConnect(instance, progman, progman, NULL);
    if (conversation) {
        DdeClientTransaction((LPBYTE)command, (DWORD)strlen(command) + 1, conversation, NULL, CF_TEXT,
                             XTYP_EXECUTE, 1000, &result);
        DdeDisconnect(conversation);
    }
    DdeFreeStringHandle(instance, progman);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    char group[256], item[256], key[16], command[512];
    DWORD dde = 0;
    int count, i;
    (void)instance, (void)previous, (void)commandLine, (void)show;
    if (__argc != 2) return 2;
    GetPrivateProfileStringA("Program Group", "FoldName", "NULL", group, sizeof(group), __argv[1]);
    count = (int)GetPrivateProfileIntA("FoldItem", "NumOfFoldItem", 0, __argv[1]);
    if (count > MAX_ITEMS) count = MAX_ITEMS;
    if (strcmp(group, "NULL") == 0 || count <= 0) return 0;
    if (DdeInitializeA(&dde, NoAnswer, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 3;
    if (snprintf(command, sizeof(command), "[CreateGroup(%s,1)]", group) < (int)sizeof(command))
        Execute(dde, command);
    for (i = 0; i < count; ++i) {
        char* comma;
        snprintf(key, sizeof(key), "%d", i);
        GetPrivateProfileStringA("FoldItem", key, "NULL", item, sizeof(item), __argv[1]);
        comma = strchr(item, ',');
        if (strcmp(item, "NULL") == 0 || !comma) break;
        *comma = '\0';
        if (snprintf(command, sizeof(command), "[AddItem(%s,%s)]", item, comma + 1) < (int)sizeof(command))
            Execute(dde, command);
    }
    Execute(dde, "[ExitProgman(1)]");
    DdeUninitialize(dde);
    return 0;
}
