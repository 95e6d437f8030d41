#pragma once
// The record of what a clean-up will delete, written from its dry run before
// Lumbrix runs: every key it deletes with everything below it, and every value
// it deletes alone, with their types and data, in regedit's format
// ("Windows Registry Editor Version 5.00", UTF-16LE with a byte-order mark),
// which `reg import` and regedit read back into the same registry view.
//
// The dry run lists a key only once everything below it is gone (the platform
// deletes no key with subkeys), so a deleted key is recorded whole, read from
// the real registry, which the dry run never changes. A record that would be
// incomplete is not written: a dry run that stopped, deletions beyond the
// listed ones, or a key or value that cannot be read or written in the format.
//
// What a record cannot bring back: security descriptors and a key's class,
// values written between the record and the deletion, and keys whose names
// regedit's format cannot hold (a line end in the name).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dry_run_registry.h"

namespace lumbrix_analysis {

// Bounds on what a record reads of the registry; a record beyond them is not
// written. Far above what a set-up file's rules delete.
inline constexpr std::size_t kMaxRecordKeys = 20000;
inline constexpr std::size_t kMaxRecordValuesPerKey = 16384;
inline constexpr std::size_t kMaxRecordDepth = 512;  // the registry's own limit on nesting
inline constexpr std::size_t kMaxRecordValueBytes = 1024 * 1024;
inline constexpr std::size_t kMaxRecordBytes = 64 * 1024 * 1024;

// The registry's value types as regedit writes them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

struct RecordedValue {
    std::u16string name;  // as stored ("" is the unnamed value)
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Port: the registry as the record reads it, in the view the dry run read.
// Keys are named "ROOT\path" with the names as Lumbrix reads them (the
// system's ANSI code page); values are read as stored (UTF-16 names, the
// data's bytes). On Windows: RegOpenKeyExA (KEY_READ), RegEnumKeyExA,
// RegEnumValueW, RegCloseKey; MultiByteToWideChar (CP_ACP).
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The key's values (at most `maxValues`, each at most `maxData` bytes)
    // and its direct subkeys' names; false with `why` when it cannot be
    // opened or read whole.
    virtual bool ReadKey(const std::string& path, std::size_t maxValues, std::size_t maxData,
                         std::vector<RecordedValue>& values, std::vector<std::string>& subkeys,
                         std::string& why) = 0;
    // A key's path in UTF-16, as the registry names it.
    virtual std::u16string Widen(const std::string& text) = 0;
};

// How the record came out.
struct RecordSummary {
    std::size_t keys = 0;    // keys written (each deleted key and those below it)
    std::size_t values = 0;  // values written
};

// The record's text of what `dryRun` found, or false with `why`. `stopped`:
// the dry run did not complete (its budget ran out).
bool BuildDeletionRecord(const DryRunRegistry& dryRun, bool stopped, RecordSource& source,
                         std::u16string& text, RecordSummary& summary, std::string& why);

// The text as a .reg file's bytes: a byte-order mark, then UTF-16LE.
std::string RecordFileBytes(const std::u16string& text);

}  // namespace lumbrix_analysis
