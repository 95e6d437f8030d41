#include "log_writer.h"

#include "script_registry.h"
#include "text.h"

#define QUEUE_LIMIT 64u   /* lines waiting for the file; more are dropped and counted */
#define AWAIT_SLICE_MS 10 /* a request waits for its line in slices of this ... */
/* ... at most this many times: 5 s, which a loaded or emulated machine needs;
   the wait ends as soon as the line is written */
#define AWAIT_SLICES 500
#define POOL_TAG 0x6D646D53u /* "Smdm" */

typedef struct {
    char* line;
    ULONG length;
} LOG_RECORD;

static LOG_RECORD g_queue[QUEUE_LIMIT];
static ULONG g_head, g_count;          /* the ring of waiting lines */
static ULONG64 g_submitted, g_written; /* tickets handed out and lines finished */
static ULONG g_dropped;                /* lines lost since the last report */
static BOOLEAN g_stalled;              /* a wait timed out: do not wait until the queue drains */
static BOOLEAN g_stopping;
/* Held only to move pointers and flip events, never over file I/O. A spin lock:
   the queue is shared with the writer thread, and a KMUTEX waited for by a
   second thread was never handed over by Wine 8's kernel (measured). */
static KSPIN_LOCK g_queueLock;
static KIRQL g_queueIrql;
static KEVENT g_wake;     /* lines are waiting */
static KEVENT g_progress; /* g_written moved */
static HANDLE g_thread;

/* \SystemRoot\Temp\NAME.log; where the kernel has no \SystemRoot link (Wine 8),
   \??\C:\windows\temp\NAME.log, resolved by this system thread in the global
   namespace, never through a caller's drive letters. */
static WCHAR g_defaultPathBuf[PATH_MAX_CHARS + 1];
static UNICODE_STRING g_defaultPath;
static WCHAR g_fallbackPathBuf[PATH_MAX_CHARS + 1];
static UNICODE_STRING g_fallbackPath;

static void LockQueue(void) {
    KIRQL irql;
    KeAcquireSpinLock(&g_queueLock, &irql);
    g_queueIrql = irql;
}

static void UnlockQueue(void) { KeReleaseSpinLock(&g_queueLock, g_queueIrql); }

char* MsLineAllocate(ULONG cap) { return (char*)ExAllocatePoolWithTag(NonPagedPool, cap, POOL_TAG); }

static void FreeLine(char* line) { ExFreePoolWithTag(line, POOL_TAG); }

ULONG64 MsLogSubmit(char* line, ULONG length) {
    ULONG64 ticket = 0;
    LockQueue();
    if (g_count < QUEUE_LIMIT && !g_stopping) {
        LOG_RECORD* slot = &g_queue[(g_head + g_count) % QUEUE_LIMIT];
        slot->line = line;
        slot->length = length;
        ++g_count;
        ticket = ++g_submitted;
        line = NULL;
    } else {
        ++g_dropped;
    }
    UnlockQueue();
    if (line) FreeLine(line);
    if (ticket) KeSetEvent(&g_wake, IO_NO_INCREMENT, FALSE);
    return ticket;
}

void MsLogAwait(ULONG64 ticket) {
    LARGE_INTEGER slice;
    int i;
    slice.QuadPart = -(LONGLONG)AWAIT_SLICE_MS * 10000;
    for (i = 0; ticket && i < AWAIT_SLICES; ++i) {
        BOOLEAN done;
        LockQueue();
        done = g_written >= ticket || g_stalled;
        if (!done) KeClearEvent(&g_progress);
        UnlockQueue();
        if (done) return;
        KeWaitForSingleObject(&g_progress, Executive, KernelMode, FALSE, &slice);
    }
    if (ticket) {
        LockQueue();
        if (g_written < ticket) g_stalled = TRUE;
        UnlockQueue();
    }
}

/* Opened with access checks against the writer's own (system) token. */
static NTSTATUS OpenForAppend(UNICODE_STRING* path, HANDLE* file) {
    OBJECT_ATTRIBUTES oa;
    IO_STATUS_BLOCK iosb;
    InitializeObjectAttributes(&oa, path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE | OBJ_FORCE_ACCESS_CHECK,
                               NULL, NULL);
    return ZwCreateFile(file, FILE_APPEND_DATA | SYNCHRONIZE, &oa, &iosb, NULL, FILE_ATTRIBUTE_NORMAL,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF,
                        FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE, NULL, 0);
}

static void AppendToFile(const char* line, ULONG length) {
    WCHAR pathBuf[PATH_MAX_CHARS + 1];
    UNICODE_STRING path;
    IO_STATUS_BLOCK iosb;
    HANDLE file = NULL;
    NTSTATUS status;
    MS_SCRIPT* script = MsScriptOpen();
    BOOLEAN scripted = MsScriptQueryText(script, "LogFile", pathBuf, PATH_MAX_CHARS + 1);
    MsScriptClose(script);
    if (scripted) {
        RtlInitUnicodeString(&path, pathBuf);
        status = OpenForAppend(&path, &file);
    } else {
        status = OpenForAppend(&g_defaultPath, &file);
        if (status == STATUS_OBJECT_PATH_NOT_FOUND || status == STATUS_OBJECT_NAME_NOT_FOUND)
            status = OpenForAppend(&g_fallbackPath, &file);
    }
    if (!NT_SUCCESS(status)) return;
    ZwWriteFile(file, NULL, NULL, NULL, &iosb, (PVOID)line, length, NULL, NULL);
    ZwClose(file);
}

/* "LOST t=... wall=... count=N": lines dropped while the queue was full. */
static void ReportDropped(ULONG dropped) {
    char line[96];
    STAMP when;
    TEXT t;
    MsTakeStamp(&when);
    TextInit(&t, line, sizeof(line));
    TextStr(&t, "LOST t=");
    TextMillis(&t, when.qpcMicros);
    TextStr(&t, " wall=");
    TextMillis(&t, when.unixMicros);
    TextStr(&t, " count=");
    TextDec(&t, dropped);
    TextChar(&t, '\n');
    AppendToFile(line, t.len);
}

static VOID NTAPI WriterThread(PVOID context) {
    BOOLEAN stopping = FALSE;
    UNREFERENCED_PARAMETER(context);
    while (!stopping) {
        KeWaitForSingleObject(&g_wake, Executive, KernelMode, FALSE, NULL);
        for (;;) {
            LOG_RECORD record;
            ULONG dropped;
            LockQueue();
            dropped = g_dropped;
            g_dropped = 0;
            if (g_count == 0) {
                g_stalled = FALSE;
                stopping = g_stopping;
                UnlockQueue();
                if (dropped) ReportDropped(dropped);
                break;
            }
            record = g_queue[g_head];
            g_head = (g_head + 1) % QUEUE_LIMIT;
            --g_count;
            UnlockQueue();
            if (dropped) ReportDropped(dropped);
            AppendToFile(record.line, record.length);
            FreeLine(record.line);
            LockQueue();
            ++g_written;
            KeSetEvent(&g_progress, IO_NO_INCREMENT, FALSE);
            UnlockQueue();
        }
    }
    PsTerminateSystemThread(STATUS_SUCCESS);
}

/* folder + name + ".log" into buf (PATH_MAX_CHARS + 1 characters). */
static BOOLEAN LogPathIn(const char* folder, const UNICODE_STRING* name, WCHAR* buf, UNICODE_STRING* path) {
    static const char suffix[] = ".log";
    ULONG count = name->Length / sizeof(WCHAR);
    ULONG i, n = 0;
    for (i = 0; folder[i]; ++i) continue;
    if (i + count + sizeof(suffix) > PATH_MAX_CHARS) return FALSE;
    for (i = 0; folder[i]; ++i) buf[n++] = (WCHAR)folder[i];
    for (i = 0; i < count; ++i) buf[n++] = name->Buffer[i];
    for (i = 0; suffix[i]; ++i) buf[n++] = (WCHAR)suffix[i];
    buf[n] = 0;
    RtlInitUnicodeString(path, buf);
    return TRUE;
}

NTSTATUS MsLogWriterStart(const UNICODE_STRING* name) {
    if (!LogPathIn("\\SystemRoot\\Temp\\", name, g_defaultPathBuf, &g_defaultPath) ||
        !LogPathIn("\\??\\C:\\windows\\temp\\", name, g_fallbackPathBuf, &g_fallbackPath))
        return STATUS_NAME_TOO_LONG;

    g_head = g_count = g_dropped = 0;
    g_submitted = g_written = 0;
    g_stalled = g_stopping = FALSE;
    KeInitializeSpinLock(&g_queueLock);
    KeInitializeEvent(&g_wake, SynchronizationEvent, FALSE);
    KeInitializeEvent(&g_progress, NotificationEvent, FALSE);
    return PsCreateSystemThread(&g_thread, THREAD_ALL_ACCESS, NULL, NULL, NULL, WriterThread, NULL);
}

void MsLogWriterStop(void) {
    LockQueue();
    g_stopping = TRUE;
    UnlockQueue();
    KeSetEvent(&g_wake, IO_NO_INCREMENT, FALSE);
    /* The image must stay until the writer has left it. */
    ZwWaitForSingleObject(g_thread, FALSE, NULL);
    ZwClose(g_thread);
}
