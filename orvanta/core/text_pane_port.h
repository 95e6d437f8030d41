#pragma once
// Port: the frame's text pane, which the scroll test scrolls. On Windows:
// EM_GETLINECOUNT and EM_SCROLL on the pane's edit control.
namespace orvanta {

class TextPanePort {
public:
    virtual ~TextPanePort() = default;
    // EM_GETLINECOUNT of the text pane.
    virtual int PaneLineCount() = 0;
    // EM_SCROLL by one line (down or up), done before it returns.
    virtual void ScrollPaneLine(bool down) = 0;
    // Deletes the text pane object (and so its window).
    virtual void DeleteTextPane() = 0;
};

}  // namespace orvanta
