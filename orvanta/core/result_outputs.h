#pragma once
// What the reading program gets: the registry value set, the 28-byte result
// file image, and where the result key lives.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/registry_root.h"
#include "outcome.h"

namespace orvanta {

// One REG_DWORD value: the signed value stored as 4 little-endian bytes.
struct RegistryDword {
    const char* name;
    std::int32_t value;
};

constexpr char kValueRunning[] = "Running";
constexpr std::size_t kResultFileBytes = 28;

// The seven values in the order they are written, "Running" = 1 last.
std::array<RegistryDword, 7> ResultRegistryValues(const TestOutcomeRecord& outcome);

// Seven little-endian int32: running mark 1, then the three flag/verdict pairs.
std::array<std::uint8_t, kResultFileBytes> ResultFileImage(const TestOutcomeRecord& outcome);

// The 4 bytes MarkRunStarted writes at offset 0 (running mark 0).
std::array<std::uint8_t, 4> RunStartedFileImage();

using common::RegistryRoot;

struct ResultKeyPath {
    RegistryRoot root;
    std::string subkey;  // everything after the first backslash
};

// Splits at the first backslash and maps the root name case-sensitively
// ("HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
// "HKEY_USERS"); any other root name, or no backslash, gives nothing.
std::optional<ResultKeyPath> ParseResultKeyPath(std::string_view path);

}  // namespace orvanta
