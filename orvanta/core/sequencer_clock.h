#pragma once
// Port: the view's scroll timer and the thread's waits, as the test sequencer
// uses them. On Windows: SetTimer / KillTimer on the view, Sleep.
namespace orvanta {

constexpr unsigned kScrollTimerId = 1;
constexpr unsigned kScrollTimerMs = 18;

class SequencerClock {
public:
    virtual ~SequencerClock() = default;
    // SetTimer(view, 1, 18 ms): the timer's id, 0 when none could be created.
    virtual unsigned SetScrollTimer() = 0;
    // KillTimer(view, 1).
    virtual void KillScrollTimer() = 0;
    // Blocks the thread.
    virtual void Sleep(unsigned milliseconds) = 0;
};

}  // namespace orvanta
