/*
 * The answer to one request block: what the driver writes into the caller's
 * buffer and how the request completes. Portable: no kernel calls.
 */
#ifndef MODEMSIM_ANSWER_H
#define MODEMSIM_ANSWER_H

#include "kernel.h"
#include "platform.h"

#define CMD_START 0xF0000003u
#define CMD_STOP 0xF0000004u
#define HEADER_SIZE 32u
#define DELAY_LIMIT_MS 30000u

/* Driver statuses written into dwStatus when a request is not accepted. */
#define MS_OK 0
#define MS_UNKNOWN_COMMAND 1
#define MS_UNKNOWN_TEST 2
#define MS_NOT_STARTED 3
#define MS_NO_ROOM 4

typedef struct {
    NTSTATUS ntStatus;
    ULONG information; /* bytes of the buffer returned, never past what was sent or written */
    ULONG delayMs;     /* wait before completing, at most DELAY_LIMIT_MS */
} MS_REPLY;

/*
 * Answers the block in `buffer` (METHOD_BUFFERED: inLen bytes sent, room for
 * max(inLen, outLen)). `measuring` is the test id being measured, 0 for none.
 */
MS_REPLY MsAnswer(MS_SCRIPT* script, ULONG* measuring, UCHAR* buffer, ULONG inLen, ULONG outLen);

/*
 * A setting S applies to a request through the most specific of these value
 * names that exists: S_<Cmd>_<TestId>, S_<Cmd>, S_<TestId>, S. <Cmd> is Start,
 * Stop or Other; the test-id forms apply only to blocks that carry dwParam2.
 */
BOOLEAN MsLookupSetting(MS_SCRIPT* script, const char* setting, const char* cmdName, BOOLEAN hasTestId,
                        ULONG testId, ULONG* value);

#endif
