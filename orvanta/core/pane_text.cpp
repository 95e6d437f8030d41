#include "pane_text.h"

namespace orvanta {

std::string BuildPaneText() {
    std::string text;
    text.reserve(PANE_TEXT_LENGTH);
    for (int n = 0; n < PANE_ENTRY_COUNT; ++n) {
        text += " TESTING";
        text += std::to_string(n);
        text += "  ";
    }
    return text;
}

}  // namespace orvanta
