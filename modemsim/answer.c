#include "answer.h"

#include "text.h"

#define SETTING_NAME_CHARS 64

BOOLEAN MsLookupSetting(MS_SCRIPT* script, const char* setting, const char* cmdName, BOOLEAN hasTestId,
                        ULONG testId, ULONG* value) {
    char name[SETTING_NAME_CHARS];
    TEXT t;
    int form;
    if (!script) return FALSE;
    for (form = 0; form < 4; ++form) {
        BOOLEAN withCmd = (form == 0 || form == 1);
        BOOLEAN withId = (form == 0 || form == 2);
        if (withId && !hasTestId) continue;
        TextInit(&t, name, sizeof(name));
        TextStr(&t, setting);
        if (withCmd) {
            TextChar(&t, '_');
            TextStr(&t, cmdName);
        }
        if (withId) {
            TextChar(&t, '_');
            TextDec(&t, testId);
        }
        if (MsScriptQueryDword(script, name, value)) return TRUE;
    }
    return FALSE;
}

/* A scripted completion status. STATUS_PENDING is refused: the request is
   completed here and now, so it cannot also be left pending. */
static BOOLEAN ScriptedNtStatus(MS_SCRIPT* script, const char* cmdName, BOOLEAN hasTestId, ULONG testId,
                                NTSTATUS* ntStatus) {
    ULONG value;
    if (!MsLookupSetting(script, "NtStatus", cmdName, hasTestId, testId, &value)) return FALSE;
    if ((NTSTATUS)value == STATUS_PENDING) return FALSE;
    *ntStatus = (NTSTATUS)value;
    return TRUE;
}

static ULONG Smaller(ULONG a, ULONG b) { return a < b ? a : b; }

MS_REPLY MsAnswer(MS_SCRIPT* script, ULONG* measuring, UCHAR* buffer, ULONG inLen, ULONG outLen) {
    MS_REPLY reply;
    ULONG command, sentLength, testId, value, i;
    ULONG status, dataLength, payloadEchoed, answered;
    const char* cmdName;
    BOOLEAN hasTestId, writeStatus = TRUE, isKnownTest;

    reply.ntStatus = STATUS_SUCCESS;
    reply.information = 0;
    reply.delayMs = 0;
    if (!buffer) inLen = outLen = 0;

    hasTestId = (inLen >= 24);
    command = hasTestId ? ReadLe32(buffer) : 0;
    testId = hasTestId ? ReadLe32(buffer + 20) : 0;
    cmdName = command == CMD_START ? "Start" : command == CMD_STOP ? "Stop" : "Other";
    if (MsLookupSetting(script, "DelayMs", cmdName, hasTestId, testId, &value))
        reply.delayMs = Smaller(value, DELAY_LIMIT_MS);

    if (inLen < HEADER_SIZE || outLen < HEADER_SIZE) {
        /* No header to answer in: refuse the call itself. */
        reply.ntStatus = STATUS_INVALID_PARAMETER;
        ScriptedNtStatus(script, "Other", hasTestId, testId, &reply.ntStatus);
        return reply;
    }

    /* The buffer past the input holds whatever was in the pool before: what
       the reply carries beyond the input is zeros or what is written below. */
    for (i = inLen; i < outLen; ++i) buffer[i] = 0;

    sentLength = ReadLe32(buffer + 4);
    isKnownTest = (testId == 100 || testId == 101 || testId == 102);
    /* Payload bytes the reply can give back: what was sent, within both buffers. */
    payloadEchoed = Smaller(sentLength, Smaller(inLen, outLen) - HEADER_SIZE);

    if (command == CMD_START)
        status = isKnownTest ? MS_OK : MS_UNKNOWN_TEST;
    else if (command == CMD_STOP)
        status = !isKnownTest           ? MS_UNKNOWN_TEST
                 : *measuring != testId ? MS_NOT_STARTED
                 : payloadEchoed < 4    ? MS_NO_ROOM
                                        : MS_OK;
    else
        status = MS_UNKNOWN_COMMAND;

    if (MsLookupSetting(script, "Status", cmdName, hasTestId, testId, &value)) status = value;

    answered = HEADER_SIZE + payloadEchoed;
    dataLength = sentLength;
    if (command == CMD_START && status == MS_OK) {
        *measuring = testId;
    } else if (command == CMD_STOP && status == MS_OK) {
        ULONG verdict = 0;
        MsLookupSetting(script, "Verdict", cmdName, hasTestId, testId, &verdict);
        if (outLen - HEADER_SIZE >= 4) {
            WriteLe32(buffer + HEADER_SIZE, verdict);
            dataLength = 4;
            if (answered < HEADER_SIZE + 4) answered = HEADER_SIZE + 4;
        }
        if (*measuring == testId) *measuring = 0;
    }

    /* DataLength only changes the field: the bytes returned stay those answered. */
    if (MsLookupSetting(script, "DataLength", cmdName, hasTestId, testId, &value)) dataLength = value;
    if (MsLookupSetting(script, "LeaveStatus", cmdName, hasTestId, testId, &value) && value)
        writeStatus = FALSE;

    WriteLe32(buffer + 4, dataLength);
    if (writeStatus) WriteLe32(buffer + 12, status);

    /* The header and the payload answered; a script may return fewer bytes. */
    reply.information = answered;
    if (MsLookupSetting(script, "ReplyBytes", cmdName, hasTestId, testId, &value))
        reply.information = Smaller(value, answered);
    ScriptedNtStatus(script, cmdName, hasTestId, testId, &reply.ntStatus);
    return reply;
}
