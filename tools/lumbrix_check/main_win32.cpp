// lumbrix-check.exe: the file read once (its full path, which must fit
// MAX_PATH) and checked through the portable reader, which reads as the
// platform's profile functions do; the system's ANSI code page, and the dry
// run against this machine's registry in this build's own view.
#include <iostream>

#include <windows.h>

#include "lumbrix/win32/code_page_win32.h"
#include "tools/lumbrix_analysis/dry_run_registry.h"
#include "lumbrix_check.h"
#include "tools/common/read_file.h"
#include "record_source_win32.h"
#include "registry_inspector_win32.h"
#include "tools/common/registry_view_win32.h"
#include "lumbrix/win32/registry_win32.h"

namespace {

class Win32Platform : public lumbrix_check::Platform {
public:
    bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) override {
        return tools::ReadFileOnce(path, limit, bytes, why);
    }
    lumbrix_analysis::DryRunRegistry* DryRunRegistry(std::string&) override { return &m_registry; }
    // The dry run asks for no view, as Lumbrix of the same build does.
    tools::RegistryView DryRunView() override { return tools::ThisProcessRegistryView(); }
    const lumbrix::CodePage& CodePage() override { return m_codePage; }
    lumbrix_analysis::RecordSource* RecordSource() override { return &m_source; }

private:
    // The dry run reads the real registry and records what it would delete.
    lumbrix::win32::Win32Registry m_real;
    lumbrix_check::win32::Win32RegistryInspector m_inspector;
    lumbrix_analysis::DryRunRegistry m_registry{m_real, m_inspector};
    lumbrix::win32::Win32CodePage m_codePage;
    lumbrix_check::win32::Win32RecordSource m_source;
};

}  // namespace

int main(int argc, char** argv) {
    Win32Platform platform;
    return lumbrix_check::Run(std::vector<std::string>(argv + 1, argv + argc), platform, std::cout,
                              std::cerr);
}
