#pragma once
// The text pane's text: 900 entries " TESTING<n>  " for n = 0..899, one line
// of 11,590 characters without a line break (word wrap makes the lines).
#include <cstddef>
#include <string>

namespace orvanta {

constexpr int kPaneEntryCount = 900;
constexpr std::size_t kPaneTextLength = 11590;

std::string BuildPaneText();

}  // namespace orvanta
