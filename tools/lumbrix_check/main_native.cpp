// lumbrix-check on Linux: the file read once and checked through the portable
// profile reader; no registry, so no dry run.
#include <iostream>

#include "lumbrix_check.h"
#include "tools/common/read_file.h"

namespace {

class NativePlatform : public lumbrix_check::Platform {
public:
    bool ReadFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& why) override {
        return tools::ReadFileOnce(path, limit, bytes, why);
    }
    lumbrix_analysis::DryRunRegistry* DryRunRegistry(std::string& why) override {
        why = "--registry needs the Windows build (lumbrix-check.exe) and a registry";
        return nullptr;
    }
    tools::RegistryView DryRunView() override { return {}; }
    // Lumbrix.dat files are written for Windows' ANSI code pages; DBCS text
    // (code page 932) is split by characters there. Linux has no such page:
    // take the single-byte reading.
    const lumbrix::CodePage& CodePage() override { return m_codePage; }

private:
    lumbrix::SingleByteCodePage m_codePage;
};

}  // namespace

int main(int argc, char** argv) {
    NativePlatform platform;
    return lumbrix_check::Run(std::vector<std::string>(argv + 1, argv + argc), platform, std::cout,
                              std::cerr);
}
