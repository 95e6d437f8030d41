/*
 * modemsim: a simulated host-based modem driver.
 *
 * A real kernel-mode driver that answers the graphics test's request block
 * on I/O control code 0x222000 (METHOD_BUFFERED). It keeps one measurement
 * at a time: a start request for a known test id begins it, the stop
 * request for the same test id ends it and returns a verdict in the 4-byte
 * payload.
 *
 * It can be scripted while it runs: REG_DWORD values under its service key's
 * Parameters subkey are read at every request and change how it answers
 * (refused starts, verdicts, short replies, status left unwritten, a larger
 * data length, an error completion, a delay). Every request it receives is
 * appended to a log file, one line per request, with the raw bytes as they
 * arrived and when they arrived. README.md describes both.
 *
 * Device names come from the name it was installed under (the last component
 * of its service key), so the same image serves \\.\ANY_NAME.
 */
#include <ntddk.h>

#define MODEMSIM_IOCTL 0x222000u       /* the request block */
#define MODEMSIM_IOCTL_RESET 0x222004u /* ends any measurement; used by test set-up */
#define CMD_START 0xF0000003u
#define CMD_STOP 0xF0000004u
#define HEADER_SIZE 32u

/* Driver statuses written into dwStatus when a request is not accepted. */
#define MS_OK 0
#define MS_UNKNOWN_COMMAND 1
#define MS_UNKNOWN_TEST 2
#define MS_NOT_STARTED 3
#define MS_NO_ROOM 4

#define NAME_MAX_CHARS 64
#define PATH_MAX_CHARS 400
#define LOG_RAW_LIMIT 1024u /* bytes of a block copied into a log line */
#define DELAY_LIMIT_MS 30000u
#define POOL_TAG 0x6D646D53u /* "Smdm" */

static WCHAR g_nameBuf[NAME_MAX_CHARS + 1];
static WCHAR g_paramsBuf[PATH_MAX_CHARS + 1];
static WCHAR g_defaultLogBuf[PATH_MAX_CHARS + 1];
static UNICODE_STRING g_name;
static UNICODE_STRING g_paramsPath;
static UNICODE_STRING g_defaultLog;
static UNICODE_STRING g_symlink;
static WCHAR g_symlinkBuf[NAME_MAX_CHARS + 16];

static KMUTEX g_lock;     /* one request at a time: state and log order */
static ULONG g_measuring; /* test id being measured, 0 when none */
static LARGE_INTEGER g_qpcFrequency;

/* ---- small text helpers (no C runtime in a driver) ---------------------- */

typedef struct {
    char* buf;
    ULONG cap;
    ULONG len;
} TEXT;

static void TextChar(TEXT* t, char c) {
    if (t->len + 1 < t->cap) {
        t->buf[t->len++] = c;
        t->buf[t->len] = 0;
    }
}

static void TextStr(TEXT* t, const char* s) {
    while (*s) TextChar(t, *s++);
}

static void TextDecPadded(TEXT* t, ULONG64 v, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + (v % 10));
        v /= 10;
    } while (v && n < (int)sizeof(digits));
    while (n < width && n < (int)sizeof(digits)) digits[n++] = '0';
    while (n) TextChar(t, digits[--n]);
}

static void TextDec(TEXT* t, ULONG64 v) { TextDecPadded(t, v, 0); }

static void TextHex32(TEXT* t, ULONG v) {
    static const char hex[] = "0123456789abcdef";
    int shift;
    for (shift = 28; shift >= 0; shift -= 4) TextChar(t, hex[(v >> shift) & 0xF]);
}

static void TextBytes(TEXT* t, const UCHAR* p, ULONG n) {
    static const char hex[] = "0123456789abcdef";
    ULONG i;
    for (i = 0; i < n; ++i) {
        TextChar(t, hex[p[i] >> 4]);
        TextChar(t, hex[p[i] & 0xF]);
    }
}

/* Microseconds as "<ms>.<3 digits>". */
static void TextMillis(TEXT* t, ULONG64 micros) {
    TextDec(t, micros / 1000);
    TextChar(t, '.');
    TextDecPadded(t, micros % 1000, 3);
}

static void WideAppendAscii(WCHAR* dst, ULONG cap, const char* s) {
    ULONG len = 0;
    while (len < cap && dst[len]) ++len;
    while (*s && len + 1 < cap) dst[len++] = (WCHAR)(UCHAR)*s++;
    if (len < cap) dst[len] = 0;
}

static void WideAppendWide(WCHAR* dst, ULONG cap, const WCHAR* s, ULONG count) {
    ULONG len = 0, i;
    while (len < cap && dst[len]) ++len;
    for (i = 0; i < count && len + 1 < cap; ++i) dst[len++] = s[i];
    if (len < cap) dst[len] = 0;
}

static void WideAppendDec(WCHAR* dst, ULONG cap, ULONG v) {
    char text[16];
    TEXT t;
    t.buf = text;
    t.cap = sizeof(text);
    t.len = 0;
    text[0] = 0;
    TextDec(&t, v);
    WideAppendAscii(dst, cap, text);
}

static ULONG ReadLe32(const UCHAR* p) {
    return (ULONG)p[0] | ((ULONG)p[1] << 8) | ((ULONG)p[2] << 16) | ((ULONG)p[3] << 24);
}

static void WriteLe32(UCHAR* p, ULONG v) {
    p[0] = (UCHAR)v;
    p[1] = (UCHAR)(v >> 8);
    p[2] = (UCHAR)(v >> 16);
    p[3] = (UCHAR)(v >> 24);
}

/* ---- time --------------------------------------------------------------- */

typedef struct {
    ULONG64 qpcMicros;  /* monotonic, from the performance counter */
    ULONG64 unixMicros; /* wall clock, microseconds since 1970-01-01 UTC */
} STAMP;

static void TakeStamp(STAMP* s) {
    LARGE_INTEGER count = KeQueryPerformanceCounter(NULL);
    ULONG64 c = (ULONG64)count.QuadPart;
    ULONG64 f = (ULONG64)g_qpcFrequency.QuadPart;
    LARGE_INTEGER now;
    s->qpcMicros = f ? (c / f) * 1000000ull + (c % f) * 1000000ull / f : 0;
    KeQuerySystemTime(&now);
    /* 100 ns units since 1601 -> microseconds since 1970 */
    s->unixMicros = ((ULONG64)now.QuadPart - 116444736000000000ull) / 10ull;
}

/* ---- the script: REG_DWORD values under <service key>\Parameters -------- */

static HANDLE OpenParameters(void) {
    OBJECT_ATTRIBUTES oa;
    HANDLE key = NULL;
    InitializeObjectAttributes(&oa, &g_paramsPath, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL, NULL);
    if (!NT_SUCCESS(ZwOpenKey(&key, KEY_QUERY_VALUE, &oa))) return NULL;
    return key;
}

static BOOLEAN QueryValue(HANDLE key, const WCHAR* name, ULONG wantType, UCHAR* out, ULONG outCap,
                          ULONG* outLen) {
    UCHAR buf[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + 2 * (PATH_MAX_CHARS + 1)];
    PKEY_VALUE_PARTIAL_INFORMATION info = (PKEY_VALUE_PARTIAL_INFORMATION)buf;
    UNICODE_STRING valueName;
    ULONG got = 0;
    if (!key) return FALSE;
    RtlInitUnicodeString(&valueName, name);
    if (!NT_SUCCESS(ZwQueryValueKey(key, &valueName, KeyValuePartialInformation, buf, sizeof(buf), &got)))
        return FALSE;
    if (info->Type != wantType || info->DataLength > outCap) return FALSE;
    RtlCopyMemory(out, info->Data, info->DataLength);
    *outLen = info->DataLength;
    return TRUE;
}

static BOOLEAN QueryDword(HANDLE key, const WCHAR* name, ULONG* value) {
    UCHAR data[4];
    ULONG len = 0;
    if (!QueryValue(key, name, REG_DWORD, data, sizeof(data), &len) || len != 4) return FALSE;
    *value = ReadLe32(data);
    return TRUE;
}

/*
 * A setting S applies to a request through the most specific of these value
 * names that exists: S_<Cmd>_<TestId>, S_<Cmd>, S_<TestId>, S. <Cmd> is Start,
 * Stop or Other; the test-id forms apply only to blocks that carry dwParam2.
 */
static BOOLEAN LookupSetting(HANDLE key, const char* setting, const char* cmdName, BOOLEAN hasTestId,
                             ULONG testId, ULONG* value) {
    WCHAR name[80];
    int form;
    for (form = 0; form < 4; ++form) {
        BOOLEAN withCmd = (form == 0 || form == 1);
        BOOLEAN withId = (form == 0 || form == 2);
        if (withId && !hasTestId) continue;
        name[0] = 0;
        WideAppendAscii(name, 80, setting);
        if (withCmd) {
            WideAppendAscii(name, 80, "_");
            WideAppendAscii(name, 80, cmdName);
        }
        if (withId) {
            WideAppendAscii(name, 80, "_");
            WideAppendDec(name, 80, testId);
        }
        if (QueryDword(key, name, value)) return TRUE;
    }
    return FALSE;
}

static void LogPath(HANDLE key, UNICODE_STRING* path, WCHAR* buf, ULONG cap) {
    ULONG len = 0;
    if (QueryValue(key, L"LogFile", REG_SZ, (UCHAR*)buf, (cap - 1) * sizeof(WCHAR), &len) &&
        len >= 2 * sizeof(WCHAR)) {
        buf[len / sizeof(WCHAR)] = 0;
        RtlInitUnicodeString(path, buf);
        return;
    }
    *path = g_defaultLog;
}

/* ---- the log ------------------------------------------------------------ */

static void AppendLog(const UNICODE_STRING* path, const char* line, ULONG length) {
    OBJECT_ATTRIBUTES oa;
    IO_STATUS_BLOCK iosb;
    HANDLE file = NULL;
    NTSTATUS status;
    InitializeObjectAttributes(&oa, (PUNICODE_STRING)path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, NULL,
                               NULL);
    status = ZwCreateFile(&file, FILE_APPEND_DATA | SYNCHRONIZE, &oa, &iosb, NULL, FILE_ATTRIBUTE_NORMAL,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF,
                          FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE, NULL, 0);
    if (!NT_SUCCESS(status)) return;
    ZwWriteFile(file, NULL, NULL, NULL, &iosb, (PVOID)line, length, NULL, NULL);
    ZwClose(file);
}

static void LogEvent(const char* kind, const STAMP* when) {
    char line[128];
    TEXT t;
    HANDLE key;
    UNICODE_STRING path;
    WCHAR pathBuf[PATH_MAX_CHARS + 1];
    t.buf = line;
    t.cap = sizeof(line);
    t.len = 0;
    line[0] = 0;
    TextStr(&t, kind);
    TextStr(&t, " t=");
    TextMillis(&t, when->qpcMicros);
    TextStr(&t, " wall=");
    TextMillis(&t, when->unixMicros);
    TextChar(&t, '\n');
    key = OpenParameters();
    LogPath(key, &path, pathBuf, PATH_MAX_CHARS + 1);
    AppendLog(&path, line, t.len);
    if (key) ZwClose(key);
}

/* ---- dispatch ----------------------------------------------------------- */

static NTSTATUS CompleteIrp(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static NTSTATUS DispatchCreateClose(PDEVICE_OBJECT device, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    STAMP when;
    UNREFERENCED_PARAMETER(device);
    TakeStamp(&when);
    if (stack->MajorFunction == IRP_MJ_CREATE || stack->MajorFunction == IRP_MJ_CLOSE) {
        KeWaitForSingleObject(&g_lock, Executive, KernelMode, FALSE, NULL);
        LogEvent(stack->MajorFunction == IRP_MJ_CREATE ? "OPEN" : "CLOSE", &when);
        KeReleaseMutex(&g_lock, FALSE);
    }
    return CompleteIrp(irp, STATUS_SUCCESS, 0);
}

typedef struct {
    NTSTATUS ntStatus;
    ULONG_PTR information;
} REPLY;

/* Decides and writes the reply into the system buffer. Called with the lock held. */
static REPLY Answer(HANDLE key, UCHAR* block, ULONG inLen, ULONG outLen) {
    REPLY reply;
    ULONG command, sentLength, testId, value;
    ULONG status, dataLength, replyPayloadRoom;
    const char* cmdName;
    BOOLEAN hasTestId, writeStatus = TRUE, isKnownTest;

    reply.ntStatus = STATUS_SUCCESS;
    reply.information = 0;

    if (inLen < HEADER_SIZE || outLen < HEADER_SIZE || !block) {
        /* No header to answer in: refuse the call itself. */
        reply.ntStatus = STATUS_INVALID_PARAMETER;
        hasTestId = (inLen >= 24);
        testId = hasTestId ? ReadLe32(block + 20) : 0;
        cmdName = "Other";
        if (LookupSetting(key, "NtStatus", cmdName, hasTestId, testId, &value))
            reply.ntStatus = (NTSTATUS)value;
        return reply;
    }

    command = ReadLe32(block + 0);
    sentLength = ReadLe32(block + 4);
    testId = ReadLe32(block + 20);
    hasTestId = TRUE;
    isKnownTest = (testId == 100 || testId == 101 || testId == 102);
    cmdName = command == CMD_START ? "Start" : command == CMD_STOP ? "Stop" : "Other";
    /* Payload bytes the reply can carry: what was sent, within both buffers. */
    replyPayloadRoom = sentLength;
    if (replyPayloadRoom > inLen - HEADER_SIZE) replyPayloadRoom = inLen - HEADER_SIZE;
    if (replyPayloadRoom > outLen - HEADER_SIZE) replyPayloadRoom = outLen - HEADER_SIZE;

    if (command == CMD_START)
        status = isKnownTest ? MS_OK : MS_UNKNOWN_TEST;
    else if (command == CMD_STOP)
        status = !isKnownTest            ? MS_UNKNOWN_TEST
                 : g_measuring != testId ? MS_NOT_STARTED
                 : replyPayloadRoom < 4  ? MS_NO_ROOM
                                         : MS_OK;
    else
        status = MS_UNKNOWN_COMMAND;

    if (LookupSetting(key, "Status", cmdName, hasTestId, testId, &value)) status = value;

    dataLength = sentLength;
    if (command == CMD_START && status == MS_OK) {
        g_measuring = testId;
    } else if (command == CMD_STOP && status == MS_OK) {
        ULONG verdict = 0;
        LookupSetting(key, "Verdict", cmdName, hasTestId, testId, &verdict);
        if (outLen - HEADER_SIZE >= 4) {
            WriteLe32(block + HEADER_SIZE, verdict);
            dataLength = 4;
        }
        if (g_measuring == testId) g_measuring = 0;
    }

    if (LookupSetting(key, "DataLength", cmdName, hasTestId, testId, &value)) dataLength = value;
    if (LookupSetting(key, "LeaveStatus", cmdName, hasTestId, testId, &value) && value) writeStatus = FALSE;

    WriteLe32(block + 4, dataLength);
    if (writeStatus) WriteLe32(block + 12, status);

    /* The whole block by default; a script may return fewer (or, within the
       caller's output buffer, more) bytes. Never beyond the output buffer. */
    reply.information = HEADER_SIZE + (dataLength < outLen - HEADER_SIZE ? dataLength : outLen - HEADER_SIZE);
    if (reply.information < HEADER_SIZE + replyPayloadRoom)
        reply.information = HEADER_SIZE + replyPayloadRoom;
    if (LookupSetting(key, "ReplyBytes", cmdName, hasTestId, testId, &value))
        reply.information = value < outLen ? value : outLen;
    if (LookupSetting(key, "NtStatus", cmdName, hasTestId, testId, &value)) reply.ntStatus = (NTSTATUS)value;
    return reply;
}

static NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT device, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLen = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLen = stack->Parameters.DeviceIoControl.OutputBufferLength;
    UCHAR* block = (UCHAR*)irp->AssociatedIrp.SystemBuffer;
    ULONG rawLen = inLen < LOG_RAW_LIMIT ? inLen : LOG_RAW_LIMIT;
    ULONG lineCap = 256 + 4 * LOG_RAW_LIMIT;
    UNICODE_STRING logPath;
    WCHAR logPathBuf[PATH_MAX_CHARS + 1];
    REPLY reply;
    STAMP when;
    HANDLE key;
    TEXT t;
    char* line;
    ULONG delayMs = 0;

    UNREFERENCED_PARAMETER(device);
    TakeStamp(&when);
    if (!block) rawLen = 0;

    if (code == MODEMSIM_IOCTL_RESET) {
        KeWaitForSingleObject(&g_lock, Executive, KernelMode, FALSE, NULL);
        g_measuring = 0;
        LogEvent("RESET", &when);
        KeReleaseMutex(&g_lock, FALSE);
        return CompleteIrp(irp, STATUS_SUCCESS, 0);
    }

    KeWaitForSingleObject(&g_lock, Executive, KernelMode, FALSE, NULL);
    key = OpenParameters();
    line = (char*)ExAllocatePoolWithTag(PagedPool, lineCap, POOL_TAG);
    t.buf = line;
    t.cap = line ? lineCap : 0;
    t.len = 0;
    if (line) {
        line[0] = 0;
        TextStr(&t, "REQ t=");
        TextMillis(&t, when.qpcMicros);
        TextStr(&t, " wall=");
        TextMillis(&t, when.unixMicros);
        TextStr(&t, " code=");
        TextHex32(&t, code);
        TextStr(&t, " in=");
        TextDec(&t, inLen);
        TextStr(&t, " out=");
        TextDec(&t, outLen);
        TextStr(&t, " data=");
        TextBytes(&t, block, rawLen);
    }

    if (code != MODEMSIM_IOCTL) {
        reply.ntStatus = STATUS_INVALID_DEVICE_REQUEST;
        reply.information = 0;
    } else {
        reply = Answer(key, block, inLen, outLen);
        if (inLen >= 24) {
            const char* cmdName = inLen >= 4 && ReadLe32(block) == CMD_START  ? "Start"
                                  : inLen >= 4 && ReadLe32(block) == CMD_STOP ? "Stop"
                                                                              : "Other";
            LookupSetting(key, "DelayMs", cmdName, TRUE, ReadLe32(block + 20), &delayMs);
        } else {
            LookupSetting(key, "DelayMs", "Other", FALSE, 0, &delayMs);
        }
    }

    if (line) {
        ULONG shown = (ULONG)reply.information < LOG_RAW_LIMIT ? (ULONG)reply.information : LOG_RAW_LIMIT;
        ULONG avail = inLen > outLen ? inLen : outLen;
        if (shown > avail || !block) shown = block ? avail : 0;
        TextStr(&t, " nt=");
        TextHex32(&t, (ULONG)reply.ntStatus);
        TextStr(&t, " info=");
        TextDec(&t, (ULONG64)reply.information);
        TextStr(&t, " reply=");
        TextBytes(&t, block, shown);
        TextChar(&t, '\n');
        LogPath(key, &logPath, logPathBuf, PATH_MAX_CHARS + 1);
        AppendLog(&logPath, line, t.len);
        ExFreePoolWithTag(line, POOL_TAG);
    }
    if (key) ZwClose(key);
    KeReleaseMutex(&g_lock, FALSE);

    if (delayMs) {
        LARGE_INTEGER interval;
        if (delayMs > DELAY_LIMIT_MS) delayMs = DELAY_LIMIT_MS;
        interval.QuadPart = -(LONGLONG)delayMs * 10000;
        KeDelayExecutionThread(KernelMode, FALSE, &interval);
    }
    return CompleteIrp(irp, reply.ntStatus, reply.information);
}

/* ---- load and unload ---------------------------------------------------- */

static void DriverUnload(PDRIVER_OBJECT driver) {
    IoDeleteSymbolicLink(&g_symlink);
    if (driver->DeviceObject) IoDeleteDevice(driver->DeviceObject);
}

/* The service name: the last component of the service key's path. */
static BOOLEAN TakeServiceName(PUNICODE_STRING registryPath) {
    USHORT count = registryPath->Length / sizeof(WCHAR);
    USHORT start = count;
    USHORT i;
    while (start > 0 && registryPath->Buffer[start - 1] != L'\\') --start;
    if (count - start == 0 || count - start > NAME_MAX_CHARS) return FALSE;
    for (i = 0; i < count - start; ++i) g_nameBuf[i] = registryPath->Buffer[start + i];
    g_nameBuf[count - start] = 0;
    RtlInitUnicodeString(&g_name, g_nameBuf);
    return TRUE;
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    WCHAR deviceBuf[NAME_MAX_CHARS + 16];
    UNICODE_STRING deviceName;
    PDEVICE_OBJECT device = NULL;
    NTSTATUS status;

    if (!registryPath || !registryPath->Buffer || !TakeServiceName(registryPath))
        return STATUS_INVALID_PARAMETER;
    if (registryPath->Length / sizeof(WCHAR) + 12 > PATH_MAX_CHARS) return STATUS_NAME_TOO_LONG;

    g_paramsBuf[0] = 0;
    WideAppendWide(g_paramsBuf, PATH_MAX_CHARS + 1, registryPath->Buffer,
                   registryPath->Length / sizeof(WCHAR));
    WideAppendAscii(g_paramsBuf, PATH_MAX_CHARS + 1, "\\Parameters");
    RtlInitUnicodeString(&g_paramsPath, g_paramsBuf);

    g_defaultLogBuf[0] = 0;
    WideAppendAscii(g_defaultLogBuf, PATH_MAX_CHARS + 1, "\\??\\C:\\windows\\temp\\");
    WideAppendWide(g_defaultLogBuf, PATH_MAX_CHARS + 1, g_name.Buffer, g_name.Length / sizeof(WCHAR));
    WideAppendAscii(g_defaultLogBuf, PATH_MAX_CHARS + 1, ".log");
    RtlInitUnicodeString(&g_defaultLog, g_defaultLogBuf);

    deviceBuf[0] = 0;
    WideAppendAscii(deviceBuf, NAME_MAX_CHARS + 16, "\\Device\\");
    WideAppendWide(deviceBuf, NAME_MAX_CHARS + 16, g_name.Buffer, g_name.Length / sizeof(WCHAR));
    RtlInitUnicodeString(&deviceName, deviceBuf);

    g_symlinkBuf[0] = 0;
    WideAppendAscii(g_symlinkBuf, NAME_MAX_CHARS + 16, "\\DosDevices\\");
    WideAppendWide(g_symlinkBuf, NAME_MAX_CHARS + 16, g_name.Buffer, g_name.Length / sizeof(WCHAR));
    RtlInitUnicodeString(&g_symlink, g_symlinkBuf);

    KeInitializeMutex(&g_lock, 0);
    KeQueryPerformanceCounter(&g_qpcFrequency);
    g_measuring = 0;

    status = IoCreateDevice(driver, 0, &deviceName, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    if (!NT_SUCCESS(status)) return status;
    status = IoCreateSymbolicLink(&g_symlink, &deviceName);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(device);
        return status;
    }
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~(ULONG)DO_DEVICE_INITIALIZING;

    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    driver->DriverUnload = DriverUnload;

    {
        STAMP when;
        TakeStamp(&when);
        LogEvent("LOAD", &when);
    }
    return STATUS_SUCCESS;
}
