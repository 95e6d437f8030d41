#pragma once
// The TextPanePort port over the frame's text pane (an edit control).
#include "main_frame.h"
#include "orvanta/core/text_pane_port.h"

namespace orvanta::win32 {

class Win32TextPanePort final : public TextPanePort {
public:
    explicit Win32TextPanePort(CMainFrame& frame) : m_frame(frame) {}
    int PaneLineCount() override;
    void ScrollPaneLine(bool down) override;
    void DeleteTextPane() override;

private:
    CMainFrame& m_frame;
};

}  // namespace orvanta::win32
