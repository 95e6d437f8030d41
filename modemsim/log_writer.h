/*
 * The log file's writer: a system thread that appends queued lines, so that no
 * request opens the file in its caller's context or while the state is locked.
 * Kernel only.
 */
#ifndef MODEMSIM_LOG_WRITER_H
#define MODEMSIM_LOG_WRITER_H

#include "platform.h"

/* Starts the writer; lines go to \SystemRoot\Temp\<name>.log unless the
   script's LogFile names another file. */
NTSTATUS MsLogWriterStart(const UNICODE_STRING* name);
/* Writes what is queued, then ends the writer. */
void MsLogWriterStop(void);

#endif
