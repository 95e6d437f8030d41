// orvanta-result on Linux: result files only; there is no registry here.
#include <iostream>

#include <unistd.h>

#include "orvanta_result.h"

namespace {

class NoRegistry : public orvanta_result::ResultValues {
public:
    bool Available(std::string& why) const override {
        why = "--registry needs the Windows build (orvanta-result.exe); this build reads result files";
        return false;
    }
    tools::RegistryView View() const override { return {}; }
    bool Read(orvanta::RegistryRoot, const std::string&, const std::vector<std::string>&,
              std::vector<std::optional<orvanta_result::RegistryValueRead>>&, std::optional<std::int64_t>&,
              std::string& why) override {
        Available(why);
        return false;
    }
};

std::string HostName() {
    char name[256] = "";
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    NoRegistry registry;
    return orvanta_result::Run(std::vector<std::string>(argv + 1, argv + argc), registry, HostName(),
                               std::cout, std::cerr);
}
