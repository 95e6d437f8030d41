/*
 * Shapes a run's outcome into named registry values and a fixed byte image, and splits a registry
 * path into root and subkey. These functions only compute values; writing them out is left to the
 * caller.
 */
#include "result_outputs.h"

#include "little_endian.h"

namespace orvanta {

std::array<RegistryDword, 7> ResultRegistryValues(const TestOutcomeRecord& o) {
    return {{
        {"ScrollFlag", o.nScrollFlag},
        {"ScrollResult", o.nScrollResult},
        {"MoveFlag", o.nMoveFlag},
        {"MoveResult", o.nMoveResult},
        {"NothingFlag", o.nNothingFlag},
        {"NothingResult", o.nNothingResult},
        {kValueRunning, 1},
    }};
}

std::array<std::uint8_t, kResultFileBytes> ResultFileImage(const TestOutcomeRecord& o) {
    // The position sets the file offset, 4 * i: nMoveFlag at index 3 fills bytes 12 to 15.
    // Reordering changes the file format.
    const std::int32_t values[7] = {
        1, o.nScrollFlag, o.nScrollResult, o.nMoveFlag, o.nMoveResult, o.nNothingFlag, o.nNothingResult};
    std::array<std::uint8_t, kResultFileBytes> image{};
    for (std::size_t i = 0; i < 7; ++i) {
        // The cast keeps negative flags intact: -2 is stored as FE FF FF FF.
        StoreLe32(image.data() + 4 * i, static_cast<std::uint32_t>(values[i]));
    }
    return image;
}

std::array<std::uint8_t, 4> RunStartedFileImage() { return {{0, 0, 0, 0}}; }

std::optional<ResultKeyPath> ParseResultKeyPath(std::string_view path) {
    const std::size_t slash = path.find('\\');
    const std::string_view rootName =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    const std::string_view subkey = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::optional<RegistryRoot> root = common::RegistryRootFromName(rootName);
    // The result key lives under one of the four roots a program may write.
    if (!root || *root == RegistryRoot::CurrentConfig || *root == RegistryRoot::DynData) return std::nullopt;
    // The subkey is copied, so the result outlives the caller's text. It may be empty, as for a
    // path ending at its first backslash.
    return ResultKeyPath{*root, std::string(subkey)};
}

}  // namespace orvanta
