/*
 * The log file's writer: a system thread that appends queued lines, so that no
 * request opens the file in its caller's context or while the state is locked.
 * Kernel only.
 */
#ifndef MODEMSIM_LOG_WRITER_H
#define MODEMSIM_LOG_WRITER_H

#include "platform.h"

/* Starts the writer; lines go to \SystemRoot\System32\LogFiles\modemsim\<name>.log
   unless the script's LogFile names another file in that folder (a file name;
   a path is refused and its lines counted lost). */
NTSTATUS MsLogWriterStart(PDRIVER_OBJECT driver, const UNICODE_STRING* name);
/* Writes what is queued, then ends the writer. Waits at most 5 s where the
   kernel keeps the image for the writer (the rest of the queue is then dropped
   and counted); FALSE when it returned before the writer ended. */
BOOLEAN MsLogWriterStop(void);

#endif
