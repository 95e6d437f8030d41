#include "dispatch.h"

#include "answer.h"
#include "platform.h"
#include "text.h"

#define EVENT_LINE_CAP 128u

static ULONG g_measuring; /* test id being measured, 0 when none; under the state lock */

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static void TextStamp(TEXT* t, const STAMP* when) {
    TextStr(t, " t=");
    TextMillis(t, when->qpcMicros);
    TextStr(t, " wall=");
    TextMillis(t, when->unixMicros);
}

/* Called with the state locked; returns the log ticket. */
static ULONG64 SubmitEvent(const char* kind, const STAMP* when) {
    char* line = MsLineAllocate(EVENT_LINE_CAP);
    TEXT t;
    if (!line) return 0;
    TextInit(&t, line, EVENT_LINE_CAP);
    TextStr(&t, kind);
    TextStamp(&t, when);
    TextChar(&t, '\n');
    return MsLogSubmit(line, t.len);
}

static void LogEvent(const char* kind, const STAMP* when, BOOLEAN endMeasurement) {
    ULONG64 ticket;
    MsLockState();
    if (endMeasurement) g_measuring = 0;
    ticket = SubmitEvent(kind, when);
    MsUnlockState();
    MsLogAwait(ticket);
}

void MsLogEventNow(const char* kind) {
    STAMP when;
    MsTakeStamp(&when);
    LogEvent(kind, &when, FALSE);
}

NTSTATUS MsDispatchCreateClose(PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    STAMP when;
    MsTakeStamp(&when);
    if (stack->MajorFunction == IRP_MJ_CREATE || stack->MajorFunction == IRP_MJ_CLOSE)
        LogEvent(stack->MajorFunction == IRP_MJ_CREATE ? "OPEN" : "CLOSE", &when, FALSE);
    return Complete(irp, STATUS_SUCCESS, 0);
}

NTSTATUS MsDispatchDeviceControl(PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLen = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLen = stack->Parameters.DeviceIoControl.OutputBufferLength;
    UCHAR* buffer = (UCHAR*)irp->AssociatedIrp.SystemBuffer;
    ULONG held = buffer ? (inLen > outLen ? inLen : outLen) : 0; /* bytes the buffer has */
    char* line;
    MS_SCRIPT* script;
    MS_REPLY reply;
    ULONG64 ticket = 0;
    STAMP when;
    TEXT t;

    MsTakeStamp(&when);
    if (code == MODEMSIM_IOCTL_RESET) {
        LogEvent("RESET", &when, TRUE);
        return Complete(irp, STATUS_SUCCESS, 0);
    }

    line = MsLineAllocate(LOG_LINE_CAP);
    TextInit(&t, line, LOG_LINE_CAP);
    TextStr(&t, "REQ");
    TextStamp(&t, &when);
    TextStr(&t, " code=");
    TextHex32(&t, code);
    TextStr(&t, " in=");
    TextDec(&t, inLen);
    TextStr(&t, " out=");
    TextDec(&t, outLen);
    TextStr(&t, " data=");
    TextBytes(&t, buffer, buffer ? (inLen < LOG_RAW_LIMIT ? inLen : LOG_RAW_LIMIT) : 0);

    MsLockState();
    if (code != MODEMSIM_IOCTL) {
        reply.ntStatus = STATUS_INVALID_DEVICE_REQUEST;
        reply.information = 0;
        reply.delayMs = 0;
    } else {
        script = MsScriptOpen();
        reply = MsAnswer(script, &g_measuring, buffer, buffer ? inLen : 0, buffer ? outLen : 0);
        MsScriptClose(script);
    }
    if (line) {
        ULONG shown = reply.information < held ? reply.information : held;
        if (shown > LOG_RAW_LIMIT) shown = LOG_RAW_LIMIT;
        TextStr(&t, " nt=");
        TextHex32(&t, (ULONG)reply.ntStatus);
        TextStr(&t, " info=");
        TextDec(&t, reply.information);
        TextStr(&t, " reply=");
        TextBytes(&t, buffer, shown);
        TextChar(&t, '\n');
        ticket = MsLogSubmit(line, t.len);
    }
    MsUnlockState();

    MsLogAwait(ticket);
    if (reply.delayMs) MsDelay(reply.delayMs);
    return Complete(irp, reply.ntStatus, reply.information);
}
