/* The script, read from REG_DWORD values under <service key>\Parameters. Kernel only. */
#ifndef MODEMSIM_SCRIPT_REGISTRY_H
#define MODEMSIM_SCRIPT_REGISTRY_H

#include "platform.h"

#define PATH_MAX_CHARS 400

/* Remembers <registryPath>\Parameters; FALSE when the path is too long. */
BOOLEAN MsScriptInit(const UNICODE_STRING* registryPath);
/* A REG_SZ value of at least two characters, zero-terminated in buf. */
BOOLEAN MsScriptQueryText(MS_SCRIPT* script, const char* name, WCHAR* buf, ULONG capChars);

#endif
