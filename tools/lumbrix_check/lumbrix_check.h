#pragma once
// lumbrix-check: reads a Lumbrix.dat exactly as Lumbrix does, reports what in
// it will not do what its author meant (compiler-style findings), and says
// what it will do. Portable; the platform's main gives the one read of the
// file and, on Windows, the registry for a dry run of the clean-up. The file
// is read once: the check and the dry run read those bytes, through the
// portable reader that reads as the platform's profile functions do.
#include <ostream>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "tools/lumbrix_analysis/deletion_record.h"
#include "tools/lumbrix_analysis/dry_run_registry.h"
#include "tools/lumbrix_analysis/profile_text.h"
#include "lumbrix/core/registry.h"
#include "tools/common/registry_view.h"

namespace lumbrix_check {

using lumbrix_analysis::DryRunDeletion;

class Platform {
public:
    virtual ~Platform() = default;
    // The file's bytes, at most `limit` of them, read once; false when it
    // cannot be read (a folder, a read error, a path that does not fit).
    virtual bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes,
                          std::string& why) = 0;
    // A registry whose deletions are only recorded, or null without one.
    virtual lumbrix_analysis::DryRunRegistry* DryRunRegistry(std::string& why) = 0;
    // The view the dry run reads (asked only when there is a dry run).
    virtual tools::RegistryView DryRunView() = 0;
    virtual const lumbrix::CodePage& CodePage() = 0;
    // What --record reads of the registry (the dry run's view), or null.
    virtual lumbrix_analysis::RecordSource* RecordSource() { return nullptr; }
};

int Run(const std::vector<std::string>& args, Platform& platform, std::ostream& out, std::ostream& err);

}  // namespace lumbrix_check
