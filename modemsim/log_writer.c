#include "log_writer.h"

#include "script_registry.h"
#include "security.h"
#include "text.h"

#define QUEUE_LIMIT 64u   /* lines waiting for the file; more are dropped and counted */
#define AWAIT_SLICE_MS 10 /* a request waits for its line in slices of this ... */
/* ... at most this many times: 5 s, which a loaded or emulated machine needs;
   the wait ends as soon as the line is written (the unit tests shorten both
   waits, to keep their runs short) */
#ifndef AWAIT_SLICES
#define AWAIT_SLICES 500
#endif
/* How long the unload waits for the writer to finish what is queued; after it
   the writer drops (and counts) what is left and ends after its file call. */
#ifndef STOP_WAIT_MS
#define STOP_WAIT_MS 5000
#endif
#define POOL_TAG 0x6D646D53u /* "Smdm" */

typedef struct {
    char* line;
    ULONG length;
} LOG_RECORD;

/* Lines that never reached the file, by cause; reported in the next LOST line. */
typedef struct {
    ULONG full;    /* the queue was full */
    ULONG open;    /* the file (or its folder) did not open, or was a reparse point */
    ULONG write;   /* the write failed or wrote less than the line */
    ULONG stopped; /* still queued when the stop's wait ran out */
} LOST_COUNTS;

static LOG_RECORD g_queue[QUEUE_LIMIT];
static ULONG g_head, g_count;          /* the ring of waiting lines */
static ULONG64 g_submitted, g_written; /* tickets handed out and lines finished */
static ULONG g_dropped;                /* lines the queue had no room for, since the last report */
static BOOLEAN g_stalled;              /* a wait timed out: do not wait until the queue drains */
static BOOLEAN g_stopping;
static BOOLEAN g_abandon; /* the stop stopped waiting: drop what is queued */
/* Held only to move pointers and flip events, never over file I/O. A spin lock:
   the queue is shared with the writer thread, and a KMUTEX waited for by a
   second thread was never handed over by Wine 8's kernel (measured). */
static KSPIN_LOCK g_queueLock;
static KIRQL g_queueIrql;
static KEVENT g_wake;     /* lines are waiting */
static KEVENT g_progress; /* g_written moved */
static HANDLE g_thread;
/* The kernel keeps the driver's image while the writer runs (the thread was
   made by IoCreateSystemThread): the stop may return before the writer ends. */
static BOOLEAN g_threadHoldsImage;

/* Only the writer thread touches these. */
static LOST_COUNTS g_lost;
static HANDLE g_folder; /* the log folder, opened (and made) on first use */

/* The log folder: \SystemRoot\System32\LogFiles\modemsim, where only
   SYSTEM and Administrators may create anything (LogFiles grants standard users
   reading only), made with the driver's own access list, which its files
   inherit. Where the kernel has no \SystemRoot link (Wine 8), the same folder
   through \??\C:\windows, resolved by this system thread in the global
   namespace, never through a caller's drive letters. */
static const char* const kLogFolders[][2] = {
    {"\\SystemRoot\\System32\\LogFiles", "\\SystemRoot\\System32\\LogFiles\\modemsim"},
    {"\\??\\C:\\windows\\system32\\LogFiles", "\\??\\C:\\windows\\system32\\LogFiles\\modemsim"},
};
static WCHAR g_fileNameBuf[PATH_MAX_CHARS + 1]; /* NAME.log, opened in the folder */
static UNICODE_STRING g_fileName;

static void LockQueue(void) {
    KIRQL irql;
    KeAcquireSpinLock(&g_queueLock, &irql);
    g_queueIrql = irql;
}

static void UnlockQueue(void) { KeReleaseSpinLock(&g_queueLock, g_queueIrql); }

char* MsLineAllocate(ULONG cap) { return (char*)ExAllocatePoolWithTag(NonPagedPoolNx, cap, POOL_TAG); }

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

/* Opens a file or folder without following a reparse point: with
   FILE_OPEN_REPARSE_POINT a link is opened itself rather than what it names,
   and then refused. `root` is NULL or the folder `path` is relative to; `sd`
   applies only when the object is made. */
static NTSTATUS OpenNoReparse(HANDLE root, UNICODE_STRING* path, ACCESS_MASK access, ULONG disposition,
                              ULONG options, PSECURITY_DESCRIPTOR sd, HANDLE* handle) {
    OBJECT_ATTRIBUTES oa;
    IO_STATUS_BLOCK iosb;
    FILE_BASIC_INFORMATION basic;
    NTSTATUS status;
    InitializeObjectAttributes(&oa, path, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, root, sd);
    status =
        ZwCreateFile(handle, access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &oa, &iosb, NULL,
                     FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, NULL, 0);
    if (!NT_SUCCESS(status)) return status;
    status = ZwQueryInformationFile(*handle, &iosb, &basic, sizeof(basic), FileBasicInformation);
    if (NT_SUCCESS(status) && (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        status = STATUS_REPARSE_POINT_NOT_RESOLVED;
    if (!NT_SUCCESS(status)) {
        ZwClose(*handle);
        *handle = NULL;
    }
    return status;
}

static void Widen(const char* text, WCHAR* buf, UNICODE_STRING* out) {
    ULONG n = 0;
    for (; text[n]; ++n) buf[n] = (WCHAR)text[n];
    buf[n] = 0;
    RtlInitUnicodeString(out, buf);
}

/* Opens the log folder, making it (and LogFiles, where a Wine prefix lacks it)
   with the administrators-only list. */
static NTSTATUS OpenLogFolder(HANDLE* folder) {
    MS_ADMIN_ONLY descriptor;
    WCHAR buf[64];
    UNICODE_STRING path;
    NTSTATUS status = MsAdminOnlyDescriptor(&descriptor, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    ULONG i, step;
    if (!NT_SUCCESS(status)) return status;
    for (i = 0; i < sizeof(kLogFolders) / sizeof(kLogFolders[0]); ++i) {
        for (step = 0; step < 2; ++step) {
            Widen(kLogFolders[i][step], buf, &path);
            status = OpenNoReparse(NULL, &path, FILE_LIST_DIRECTORY | FILE_ADD_FILE, FILE_OPEN_IF,
                                   FILE_DIRECTORY_FILE, &descriptor.sd, folder);
            if (!NT_SUCCESS(status)) break;
            if (step == 0) ZwClose(*folder);
        }
        if (NT_SUCCESS(status)) return status;
        *folder = NULL;
    }
    return status;
}

/* A scripted log file is a name in the log folder, never a path: no folder
   separator, no stream (':'), no control character, not "." or "..". Only the
   folder and the file are then opened, both without following a link, and
   the file stays where only administrators write. */
static BOOLEAN IsFileName(const WCHAR* name) {
    ULONG n;
    for (n = 0; name[n]; ++n) {
        if (name[n] < 0x20 || name[n] == L'\\' || name[n] == L'/' || name[n] == L':') return FALSE;
    }
    if (n == 0 || (name[0] == L'.' && (n == 1 || (n == 2 && name[1] == L'.')))) return FALSE;
    return TRUE;
}

/* Appends one line; FALSE (counted in g_lost) when it did not reach the file. */
static BOOLEAN AppendToFile(const char* line, ULONG length) {
    WCHAR nameBuf[PATH_MAX_CHARS + 1];
    UNICODE_STRING scriptedName;
    IO_STATUS_BLOCK iosb;
    HANDLE file = NULL;
    NTSTATUS status;
    MS_SCRIPT* script = MsScriptOpen();
    BOOLEAN scripted = MsScriptQueryText(script, "LogFile", nameBuf, PATH_MAX_CHARS + 1);
    MsScriptClose(script);
    if (scripted && !IsFileName(nameBuf)) {
        status = STATUS_OBJECT_NAME_INVALID;
    } else {
        if (scripted) RtlInitUnicodeString(&scriptedName, nameBuf);
        status = g_folder ? STATUS_SUCCESS : OpenLogFolder(&g_folder);
        if (NT_SUCCESS(status))
            status = OpenNoReparse(g_folder, scripted ? &scriptedName : &g_fileName, FILE_APPEND_DATA,
                                   FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE, NULL, &file);
    }
    if (!NT_SUCCESS(status)) {
        ++g_lost.open;
        return FALSE;
    }
    iosb.Information = 0;
    status = ZwWriteFile(file, NULL, NULL, NULL, &iosb, (PVOID)line, length, NULL, NULL);
    ZwClose(file);
    if (!NT_SUCCESS(status) || iosb.Information != length) {
        ++g_lost.write;
        return FALSE;
    }
    return TRUE;
}

/* "LOST t=... wall=... count=N full=.. open=.. write=.. stopped=..": the lines
   that never reached the file since the last report, in all and by cause. When
   this line itself does not get through, the counts wait for the next one. */
static void ReportLost(void) {
    char line[192];
    LOST_COUNTS lost = g_lost;
    STAMP when;
    TEXT t;
    if (!lost.full && !lost.open && !lost.write && !lost.stopped) return;
    MsTakeStamp(&when);
    TextInit(&t, line, sizeof(line));
    TextStr(&t, "LOST t=");
    TextMillis(&t, when.qpcMicros);
    TextStr(&t, " wall=");
    TextMillis(&t, when.unixMicros);
    TextStr(&t, " count=");
    TextDec(&t, (ULONG64)lost.full + lost.open + lost.write + lost.stopped);
    TextStr(&t, " full=");
    TextDec(&t, lost.full);
    TextStr(&t, " open=");
    TextDec(&t, lost.open);
    TextStr(&t, " write=");
    TextDec(&t, lost.write);
    TextStr(&t, " stopped=");
    TextDec(&t, lost.stopped);
    TextChar(&t, '\n');
    if (AppendToFile(line, t.len)) {
        g_lost.full = g_lost.open = g_lost.write = g_lost.stopped = 0;
    } else {
        g_lost = lost; /* the report's own failure is no lost request */
    }
}

static VOID NTAPI WriterThread(PVOID context) {
    BOOLEAN stopping = FALSE;
    UNREFERENCED_PARAMETER(context);
    while (!stopping) {
        KeWaitForSingleObject(&g_wake, Executive, KernelMode, FALSE, NULL);
        for (;;) {
            LOG_RECORD record;
            BOOLEAN abandon;
            LockQueue();
            g_lost.full += g_dropped;
            g_dropped = 0;
            abandon = g_abandon;
            if (g_count == 0) {
                g_stalled = FALSE;
                stopping = g_stopping;
                UnlockQueue();
                ReportLost();
                break;
            }
            record = g_queue[g_head];
            g_head = (g_head + 1) % QUEUE_LIMIT;
            --g_count;
            UnlockQueue();
            if (abandon) {
                ++g_lost.stopped;
            } else {
                ReportLost();
                AppendToFile(record.line, record.length);
            }
            FreeLine(record.line);
            LockQueue();
            ++g_written;
            KeSetEvent(&g_progress, IO_NO_INCREMENT, FALSE);
            UnlockQueue();
        }
    }
    if (g_folder) ZwClose(g_folder);
    g_folder = NULL;
    PsTerminateSystemThread(STATUS_SUCCESS);
}

typedef NTSTATUS(NTAPI* IO_CREATE_SYSTEM_THREAD)(PVOID ioObject, PHANDLE thread, ULONG access,
                                                 POBJECT_ATTRIBUTES attributes, HANDLE process,
                                                 PCLIENT_ID client, PKSTART_ROUTINE routine, PVOID context);

/* The writer thread, tied to the driver object where the kernel offers it
   (IoCreateSystemThread, Windows 8 and later): the driver's image then stays
   until the thread has ended, even after the unload has returned. */
static NTSTATUS StartWriterThread(PDRIVER_OBJECT driver) {
    WCHAR nameBuf[24];
    UNICODE_STRING name;
    IO_CREATE_SYSTEM_THREAD create;
    PVOID routine;
    Widen("IoCreateSystemThread", nameBuf, &name);
    routine = MmGetSystemRoutineAddress(&name);
    /* The routine's address as the kernel hands it out (through an integer:
       ISO C converts no object pointer to a function pointer). */
    create = (IO_CREATE_SYSTEM_THREAD)(ULONG_PTR)routine;
    g_threadHoldsImage = create != NULL;
    if (create) return create(driver, &g_thread, THREAD_ALL_ACCESS, NULL, NULL, NULL, WriterThread, NULL);
    return PsCreateSystemThread(&g_thread, THREAD_ALL_ACCESS, NULL, NULL, NULL, WriterThread, NULL);
}

NTSTATUS MsLogWriterStart(PDRIVER_OBJECT driver, const UNICODE_STRING* name) {
    static const char suffix[] = ".log";
    ULONG count = name->Length / sizeof(WCHAR);
    ULONG i, n = 0;
    if (count + sizeof(suffix) > PATH_MAX_CHARS) return STATUS_NAME_TOO_LONG;
    for (i = 0; i < count; ++i) g_fileNameBuf[n++] = name->Buffer[i];
    for (i = 0; suffix[i]; ++i) g_fileNameBuf[n++] = (WCHAR)suffix[i];
    g_fileNameBuf[n] = 0;
    RtlInitUnicodeString(&g_fileName, g_fileNameBuf);

    g_head = g_count = g_dropped = 0;
    g_submitted = g_written = 0;
    g_stalled = g_stopping = g_abandon = FALSE;
    g_lost.full = g_lost.open = g_lost.write = g_lost.stopped = 0;
    g_folder = NULL;
    KeInitializeSpinLock(&g_queueLock);
    KeInitializeEvent(&g_wake, SynchronizationEvent, FALSE);
    KeInitializeEvent(&g_progress, NotificationEvent, FALSE);
    return StartWriterThread(driver);
}

BOOLEAN MsLogWriterStop(void) {
    LARGE_INTEGER bound;
    NTSTATUS status;
    LockQueue();
    g_stopping = TRUE;
    UnlockQueue();
    KeSetEvent(&g_wake, IO_NO_INCREMENT, FALSE);
    bound.QuadPart = -(LONGLONG)STOP_WAIT_MS * 10000;
    status = ZwWaitForSingleObject(g_thread, FALSE, &bound);
    if (status == STATUS_TIMEOUT) {
        /* The writer is held in a file call: what is still queued is dropped. */
        LockQueue();
        g_abandon = TRUE;
        UnlockQueue();
        KeSetEvent(&g_wake, IO_NO_INCREMENT, FALSE);
        /* Without the kernel's hold on the image, the image must stay until the
           writer has left it: no bound is safe there. */
        if (!g_threadHoldsImage) status = ZwWaitForSingleObject(g_thread, FALSE, NULL);
    }
    ZwClose(g_thread);
    return status != STATUS_TIMEOUT;
}
