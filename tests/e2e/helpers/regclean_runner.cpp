// regclean_runner.exe: Lumbrix's registry clean-up engine over the real Win32
// registry and profile adapters, inside a Wine prefix.
//
//   regclean_runner clean INI_PATH
//       runs CRegCleaner::CleanRegistry over the file (a full Windows path) and
//       prints "calls=N bound_reached=0|1": its calls as the bound counts them.
//   regclean_runner selfcheck SUBKEY
//       checks, below HKEY_CURRENT_USER\SUBKEY (made and removed here), the
//       behaviour of the Registry and ProfileReader adapters that the
//       in-memory fakes of the unit tests copy; prints one "name=value" line
//       per fact for the test to compare.
//   regclean_runner bench COUNT pass|fail|delete
//       times a checked walk over COUNT subkeys of the key
//       HKEY_CURRENT_USER\Software\LumbrixBench\Walk: every subkey passes the check and loses a
//       value (pass), none passes (fail), or every one is deleted (delete).
//   regclean_runner limits
//       times a clean-up whose counts are far beyond the limits: Del_RegNum=2147483647 with no
//       rule sections (every rule runs on the defaults), then one rule with
//       Del_ItemNum=2147483647 naming one value more than the limit on a key that holds them.
#include <cstdlib>
#include <string>

#include "regclean_common.h"

namespace {

int Usage() {
    std::fprintf(
        stderr,
        "usage: regclean_runner clean INI_PATH | selfcheck SUBKEY | bench COUNT pass|fail|delete | limits\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "limits") return regclean::Limits();
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "clean") return regclean::Clean(argv[2]);
    if (command == "selfcheck") return regclean::SelfCheck(argv[2]);
    if (command == "bench" && argc >= 4) {
        const std::string variant = argv[3];
        if (variant != "pass" && variant != "fail" && variant != "delete") return Usage();
        // A count this helper can walk in a test's time; more is refused.
        const long count = std::strtol(argv[2], nullptr, 10);
        if (count < 0 || count > 1000000) return Usage();
        return regclean::Bench(count, variant);
    }
    return Usage();
}
