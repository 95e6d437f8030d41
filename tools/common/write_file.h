#pragma once
// How a tool writes a report it is asked for (orvanta-result --junit): whole
// or not at all, never through a link, never over a file it must not touch.
// The text goes to a new file beside the report (created exclusively, so no
// name another user placed there is ever opened), is flushed, and is then
// renamed over the report's name: a reader sees the old report or the new
// one, never a part, and a link at the report's name is refused (were it
// replaced all the same by a racing rename, the link itself is replaced, not
// the file it points at). On Windows the files are opened with the
// identification-only flags of every outside path.
#include <string>

namespace tools {

// Writes `text` to `path` (UTF-8 on Windows). Refused with `why`: a path that
// is a link, a folder or no regular file, one whose file is `notOver` (a
// FileFacts identity; empty: none), and any failure to write, flush or
// rename (then nothing is left behind and the old report is untouched).
bool WriteFileWhole(const std::string& path, const std::string& text, const std::string& notOver,
                    std::string& why);

}  // namespace tools
