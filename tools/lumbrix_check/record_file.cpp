/*
 * Builds the text of the deletion record in memory, writes it to a file beside the target and
 * renames that into place, so each failure before the rename leaves no new file under the target's
 * name.
 */
#include "record_file.h"

#include <cstdio>
#include <fstream>

namespace lumbrix_check {

bool WriteDeletionRecord(const std::string& path, const lumbrix_analysis::DryRunRegistry& dryRun,
                         bool stopped, lumbrix_analysis::RecordSource& source, std::ostream& err) {
    std::u16string text;
    lumbrix_analysis::RecordSummary summary;
    std::string why;
    if (!lumbrix_analysis::BuildDeletionRecord(dryRun, stopped, source, text, summary, why)) {
        err << "lumbrix-check: no record written to " << path << ": " << why << "\n";
        return false;
    }
    const std::string bytes = lumbrix_analysis::RecordFileBytes(text);
    // Never a part of a record under its name: one that is there stays until
    // the whole new one replaces it.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may reach the disk only on closing, so the stream is tested after it;
        // that one test covers the opening, the write and the flush.
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            err << "lumbrix-check: no record written to " << path << ": " << partial
                << " cannot be written\n";
            return false;
        }
    }
    // Needed because rename does not replace an existing file on Windows. The result is not
    // tested, as there may be no old file.
    std::remove(path.c_str());
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        err << "lumbrix-check: no record written to " << path << ": it cannot be replaced\n";
        return false;
    }
    // Goes to the error stream, which keeps a JSON object on standard output whole.
    err << "lumbrix-check: recorded " << summary.keys << (summary.keys == 1 ? " key" : " keys") << " and "
        << summary.values << (summary.values == 1 ? " value" : " values") << " in " << path << "\n";
    return true;
}

}  // namespace lumbrix_check
