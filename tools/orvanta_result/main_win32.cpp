// orvanta-result.exe: result files and the registry values of a run. Its
// arguments are taken as UTF-16 (wmain) and held as UTF-8, so that a path or
// name outside the ANSI code page is neither lost nor read twice in one.
#include <iostream>

#include <windows.h>

#include "orvanta_result.h"
#include "result_values_win32.h"
#include "tools/common/wide_path_win32.h"

namespace {

std::string HostName() {
    wchar_t name[256] = L"";
    DWORD size = 256;
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
    return tools::WideToUtf8(name, static_cast<int>(size));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(tools::WideToUtf8(argv[i], static_cast<int>(wcslen(argv[i]))));
    orvanta_result::win32::Win32ResultValues registry;
    return orvanta_result::Run(args, registry, HostName(), std::cout, std::cerr);
}
