// Replays inputs through a harness without fuzzing: every file named on the
// command line, and every file of every folder named (in name order), goes
// once through LLVMFuzzerTestOneInput. A broken property aborts, as under
// libFuzzer. A folder that does not exist counts as empty; a run that
// replayed nothing fails, since it would prove nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Oversized requests end the run as a report instead of swapping the machine:
// the same bound the fuzzing run gives libFuzzer with -malloc_limit_mb.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }

namespace {

namespace fs = std::filesystem;

// Committed inputs are small; anything larger is not an input of ours.
constexpr std::uintmax_t kMaxInputBytes = 1u << 20;

bool Replay(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxInputBytes) {
        std::fprintf(stderr, "replay: cannot take %s\n", file.c_str());
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An exact-size copy, so that a read past the input is caught.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    exact.shrink_to_fit();
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), exact.size());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        std::error_code error;
        if (fs::is_directory(arg, error)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(arg)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                if (!Replay(file)) return 1;
                ++replayed;
            }
        } else if (fs::exists(arg, error)) {
            if (!Replay(arg)) return 1;
            ++replayed;
        }
    }
    std::printf("replay: %d inputs, no property broken\n", replayed);
    return replayed > 0 ? 0 : 1;
}
