#pragma once
// The checks of a Lumbrix.dat's own entries, line by line, against what
// Lumbrix asks of it: sections and keys it never reads (with the known name
// each is closest to), a section header without its ']', a section or a key
// given twice (the platform's reader takes the first), a known key without
// '=', an integer that is not a number, and the comments that accept a
// finding.
#include <string>
#include <string_view>

#include "findings.h"
#include "profile_text.h"
#include "startup_trace.h"

namespace lumbrix_analysis {

// An accepting comment: a line of its own, which Lumbrix never reads (the
// platform takes it as a key named with its ';', which no read asks for):
//   ; lumbrix-check: accept CODE [CODE ...] (why)
// It accepts the findings of those codes on the next line that holds a
// section or a key (not a comment); the codes end at the first word that is
// none, such as a reason in parentheses. Written beside the line it accepts, it
// moves with that line when the file is edited, and every reader of the file
// sees what is meant.
inline constexpr std::string_view kAcceptMark = "lumbrix-check:";

// Reads the file's accepting comments into `findings`.
void ReadAcceptances(const ProfileText& text, FindingList& findings);

// A comment line: one that starts with ';' (a key of that name to the
// platform, never asked for).
bool IsComment(const ProfileKey& key);

// The known name closest to `name` among `candidates` (without regard to the
// case of A-Z), or "" when none is close enough to be a misspelling of it.
std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates);

// The entries of the file against what the start-up in `trace` read.
void CheckEntries(const ProfileText& text, const StartupTrace& trace, FindingList& findings);

}  // namespace lumbrix_analysis
