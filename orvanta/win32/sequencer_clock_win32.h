#pragma once
// The SequencerClock port over SetTimer / KillTimer on the view, and Sleep.
#include "framework/wnd.h"
#include "orvanta/core/sequencer_clock.h"

namespace orvanta::win32 {

class Win32SequencerClock final : public SequencerClock {
public:
    explicit Win32SequencerClock(CWnd& view) : m_view(view) {}
    unsigned SetScrollTimer() override;
    void KillScrollTimer() override;
    void Sleep(unsigned milliseconds) override;

private:
    CWnd& m_view;
};

}  // namespace orvanta::win32
