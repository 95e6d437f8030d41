#pragma once
// The bound on one clean-up run's work. The counts of the file are bounded
// (rules, value names), but the work is their product with the subkeys a rule
// walks, which the registry decides: a few hundred bytes of rules can hold an
// installer for hours. So the run counts every call it makes of the platform
// (each read of the configuration file, each registry call but closing a key)
// and, at the bound, makes no more: every later call fails as a missing key
// or value would, nothing more is deleted, and the run ends as every run does.
// A run whose work fits the bound is exactly the run without it.
#include <cstdint>
#include <string>

#include "profile_reader.h"
#include "registry.h"

namespace lumbrix {

// 300,000 calls: under Wine here, at the 110 to 120 us a call measured for
// the file reads and value deletions of a clean-up, about 35 s, within what
// an unattended installer can wait; on Windows, at about 10 us a call, some
// 3 s. A checked walk costs three to five calls a subkey, so a walk over a
// key of 60,000 subkeys still fits; a real set-up file needs a few hundred.
inline constexpr std::uint32_t kMaxCleanupCalls = 300000;

// A read of the configuration file counts as one call, and one more for
// every kProfileBytesPerCall bytes of the file: the platform looks through
// the file's sections, and the section's keys, for every read. Measured
// under Wine: a read behind 4 MiB of keys or of empty sections takes about
// 4.5 ms, some 40 calls' time; a 4 MiB file's read counts as 65. Every file
// under 64 KiB (every real one) reads at one call.
inline constexpr std::uint64_t kProfileBytesPerCall = 64 * 1024;

// What one read of a file of `bytes` bytes counts as.
inline std::uint32_t ProfileReadCost(std::uint64_t bytes) {
    return static_cast<std::uint32_t>(1 + bytes / kProfileBytesPerCall);
}

// Counts calls up to a limit.
class CallBound {
public:
    explicit CallBound(std::uint32_t limit) : m_limit(limit) {}

    // Counts a call that counts as `calls`: true while it stays within the
    // limit; false (counting nothing) when it would go past it.
    bool Take(std::uint32_t calls = 1) {
        if (m_reached || calls > m_limit - m_made) {
            m_reached = true;
            return false;
        }
        m_made += calls;
        return true;
    }
    // True once a call was refused.
    bool Reached() const { return m_reached; }
    std::uint32_t Made() const { return m_made; }
    std::uint32_t Limit() const { return m_limit; }

private:
    std::uint32_t m_limit;
    std::uint32_t m_made = 0;
    bool m_reached = false;
};

// The ports of the clean-up with every call of the platform passed through a
// gate first: `gate.Take(calls)` with what the call counts as, true to let it
// through. Lumbrix's gate is its CallBound, which refuses the calls past the
// bound, so that they fail as a missing key or value would; lumbrix-check's
// dry run puts its work budget behind the same two decorators, a gate that
// stops the whole run instead (tools/lumbrix_analysis/dry_run_cleanup.h).
// One shape for both, so the dry run's budget counts the very calls the bound
// counts. Naming a root and closing a key are no calls: never gated, so keys
// are always closed.
template <typename Gate>
class GatedRegistry : public Registry {
public:
    GatedRegistry(Registry& inner, Gate& gate) : m_inner(inner), m_gate(gate) {}

    RegKey Root(RegistryRoot root) override { return m_inner.Root(root); }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        return m_gate.Take(1) && m_inner.OpenKey(key, path, result);
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        return m_gate.Take(1) && m_inner.EnumKey(key, index, name);
    }
    bool QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        return m_gate.Take(1) && m_inner.QueryValue(key, name, buffer, size);
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        return m_gate.Take(1) && m_inner.DeleteValue(key, name);
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        return m_gate.Take(1) && m_inner.DeleteKey(key, path);
    }
    void CloseKey(RegKey key) override { m_inner.CloseKey(key); }

private:
    Registry& m_inner;
    Gate& m_gate;
};

// The ProfileReader port with every read passed through the gate as
// ProfileReadCost of the file's size (asked once a file); a read the gate
// refuses gives its default, as a missing key does.
template <typename Gate>
class GatedProfile : public ProfileReader {
public:
    GatedProfile(ProfileReader& inner, Gate& gate) : m_inner(inner), m_gate(gate) {}

    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        if (m_gate.Take(ReadCost(file)))
            return m_inner.GetString(file, section, key, defaultText, bufferSize);
        return bufferSize == 0 ? std::string() : defaultText.substr(0, bufferSize - 1);
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        return m_gate.Take(ReadCost(file)) ? m_inner.GetInt(file, section, key, defaultValue) : defaultValue;
    }
    std::uint64_t FileBytes(const std::string& file) override { return m_inner.FileBytes(file); }

private:
    std::uint32_t ReadCost(const std::string& file) {
        if (!m_costKnown || file != m_costFile) {
            m_cost = ProfileReadCost(m_inner.FileBytes(file));
            m_costFile = file;
            m_costKnown = true;
        }
        return m_cost;
    }

    ProfileReader& m_inner;
    Gate& m_gate;
    std::string m_costFile;  // the file whose reads cost m_cost
    std::uint32_t m_cost = 1;
    bool m_costKnown = false;
};

// Lumbrix's own: past the bound a call fails and reaches nothing.
using BoundedRegistry = GatedRegistry<CallBound>;
using BoundedProfile = GatedProfile<CallBound>;

}  // namespace lumbrix
