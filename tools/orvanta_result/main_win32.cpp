// orvanta-result.exe: result files and the registry values of a run.
#include <iostream>

#include "orvanta_result.h"
#include "result_values_win32.h"

int main(int argc, char** argv) {
    orvanta_result::win32::Win32ResultValues registry;
    return orvanta_result::Run(std::vector<std::string>(argv + 1, argv + argc), registry, std::cout,
                               std::cerr);
}
