#pragma once
// Port: the main window, which the move test moves, and the program's end.
// On Windows: GetWindowRect / SetWindowPos / SetWindowText on the main frame,
// PostQuitMessage.
namespace orvanta {

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // GetWindowRect of the main window.
    virtual WindowRect MainWindowRect() = 0;
    // SetWindowPos of the main window to (x, y): top of Z order, shown, size kept.
    virtual void PlaceMainWindow(int x, int y, int width, int height) = 0;
    // SetWindowText of the main window.
    virtual void SetMainCaption(const char* caption) = 0;
    // PostQuitMessage(0).
    virtual void PostQuit() = 0;
};

}  // namespace orvanta
