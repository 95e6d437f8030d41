#include "sequencer_clock_win32.h"

namespace orvanta::win32 {

unsigned Win32SequencerClock::SetScrollTimer() {
    return static_cast<unsigned>(::SetTimer(m_view.m_hWnd, kScrollTimerId, kScrollTimerMs, nullptr));
}

void Win32SequencerClock::KillScrollTimer() { ::KillTimer(m_view.m_hWnd, kScrollTimerId); }

void Win32SequencerClock::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace orvanta::win32
