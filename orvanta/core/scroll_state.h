#pragma once
// The scroll test's counters and timer and the driver link, plus the
// one-shot flag of the first paint.
#include <memory>

#include "device_channel.h"

namespace orvanta {

struct ScrollStateRecord {
    int nTickCount = 0;                           // timer ticks since the last scroll step
    int nDirection = 0;                           // 1 down, 0 up
    std::unique_ptr<CDeviceChannel> pDriverLink;  // owned; made at the first paint
    int nLinesPerPass = 0;                        // lines scrolled in one pass
    int nLinesLeft = 0;                           // lines still to scroll in this pass
    unsigned nTimerId = 0;                        // what the timer request returned; 0 = no timer
    int nPassesLeft = 0;                          // passes still to run
};

// The process-wide records; named by the program's entry alone, as
// RunSettings is.
extern ScrollStateRecord ScrollState;
// True until the first paint has started the run.
extern bool bFirstPaintPending;

}  // namespace orvanta
