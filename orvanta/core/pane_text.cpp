/*
 * Builds the numbered text that fills the pane.
 */
#include "pane_text.h"

namespace orvanta {

std::string BuildPaneText() {
    std::string text;
    // Entries are 11, 12 or 13 characters long: 10 x 11 + 90 x 12 + 800 x 13 = 11,590.
    text.reserve(kPaneTextLength);
    for (int n = 0; n < kPaneEntryCount; ++n) {
        text += " TESTING";
        text += std::to_string(n);
        text += "  ";
    }
    return text;
}

}  // namespace orvanta
