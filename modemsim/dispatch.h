/*
 * The device's request handling at the level of the I/O request packet: every
 * packet handed in is completed exactly once, before the routine returns.
 */
#ifndef MODEMSIM_DISPATCH_H
#define MODEMSIM_DISPATCH_H

#include "kernel.h"

#define MODEMSIM_IOCTL 0x222000u /* the request block (any access: what the programs speak) */
/* Ends any measurement; used by test set-up. Needs a handle opened for writing. */
#define MODEMSIM_IOCTL_RESET 0x22A004u

/* Longest log line: the fixed fields and both blocks in hex, each cut at LOG_RAW_LIMIT. */
#define LOG_RAW_LIMIT 1024u
#define LOG_LINE_CAP (256u + 4u * LOG_RAW_LIMIT)

NTSTATUS MsDispatchCreateClose(PIRP irp);
NTSTATUS MsDispatchDeviceControl(PIRP irp);
/* Logs a driver event (LOAD) with the time it happened. */
void MsLogEventNow(const char* kind);

#endif
