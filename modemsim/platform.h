/*
 * What the request handling (dispatch.c, answer.c) needs of the driver around
 * it. The driver implements these with the kernel's objects: the stamp, the
 * lock and the delay in modemsim.c, the script in script_registry.c, the log
 * lines in log_writer.c. The fuzz harness (fuzz/modemsim) implements them all
 * in memory; the unit tests (tests/unit/modemsim) build the driver's own
 * modemsim.c and log_writer.c over the kernel stand-in and implement the
 * script alone.
 */
#ifndef MODEMSIM_PLATFORM_H
#define MODEMSIM_PLATFORM_H

#include "kernel.h"

typedef struct {
    ULONG64 qpcMicros;  /* monotonic, from the performance counter */
    ULONG64 unixMicros; /* wall clock, microseconds since 1970-01-01 UTC */
} STAMP;

void MsTakeStamp(STAMP* s);

/* One request at a time: the measurement state and the order of the log. */
void MsLockState(void);
void MsUnlockState(void);

/* The script values of the moment; NULL when none are set. */
typedef struct MS_SCRIPT MS_SCRIPT;
MS_SCRIPT* MsScriptOpen(void);
BOOLEAN MsScriptQueryDword(MS_SCRIPT* script, const char* name, ULONG* value);
void MsScriptClose(MS_SCRIPT* script);

/* Log lines: allocated here, handed over to the log writer, which frees them. */
char* MsLineAllocate(ULONG cap);
/* Queues a line (called with the state locked, so lines keep the order of the
   requests); returns a ticket, 0 when the line was dropped. Never blocks on the
   log file. */
ULONG64 MsLogSubmit(char* line, ULONG length);
/* Waits, for a bounded time and never with the state locked, until the line of
   this ticket is in the file. */
void MsLogAwait(ULONG64 ticket);

/* Waits before completing a request (a scripted delay, already bounded). */
void MsDelay(ULONG milliseconds);

#endif
