#pragma once
// lumbrix-check --record FILE: the record of what the dry run found the
// clean-up deletes (lumbrix_analysis/deletion_record.h), written to FILE.
#include <ostream>
#include <string>

#include "tools/lumbrix_analysis/deletion_record.h"
#include "tools/lumbrix_analysis/dry_run_registry.h"

namespace lumbrix_check {

// The exit status when the record cannot be made or written, apart from the
// findings' 0, 1 and 2.
inline constexpr int kRecordNotWritten = 3;

// Writes the record to `path` whole (through a file beside it, then renamed),
// or nothing; says on `err` why not. True when written.
bool WriteDeletionRecord(const std::string& path, const lumbrix_analysis::DryRunRegistry& dryRun,
                         bool stopped, lumbrix_analysis::RecordSource& source, std::ostream& err);

}  // namespace lumbrix_check
