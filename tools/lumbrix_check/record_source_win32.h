#pragma once
// The RecordSource port over the Win32 registry, in this build's own view (no
// KEY_WOW64_* flag), the view of the Lumbrix.exe of the same build.
#include "tools/lumbrix_analysis/deletion_record.h"

namespace lumbrix_check::win32 {

class Win32RecordSource : public lumbrix_analysis::RecordSource {
public:
    bool ReadKey(const std::string& path, std::size_t maxValues, std::size_t maxData,
                 std::vector<lumbrix_analysis::RecordedValue>& values, std::vector<std::string>& subkeys,
                 std::string& why) override;
    std::u16string Widen(const std::string& text) override;
};

}  // namespace lumbrix_check::win32
