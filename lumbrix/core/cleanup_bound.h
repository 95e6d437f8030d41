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

// 500,000 calls: under Wine, at the 55 to 70 us a call measured for the
// file reads and value deletions of a clean-up, about 30 to 35 s, within what
// an unattended installer can wait; on Windows, at about 10 us a call, some
// 5 s. A checked walk costs four or five calls a subkey, so a walk over a key
// of 100,000 subkeys still fits; a real set-up file needs a few hundred.
inline constexpr std::uint32_t kMaxCleanupCalls = 500000;

// Counts calls up to a limit.
class CallBound {
public:
    explicit CallBound(std::uint32_t limit) : m_limit(limit) {}

    // Counts one call: true while it is within the limit, false (counting
    // nothing) once `limit` calls have been made.
    bool Take() {
        if (m_made >= m_limit) {
            m_reached = true;
            return false;
        }
        ++m_made;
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

// The Registry port with every call but closing counted against `bound`;
// past it a call fails and reaches nothing. Keys are always closed.
class BoundedRegistry : public Registry {
public:
    BoundedRegistry(Registry& inner, CallBound& bound) : m_inner(inner), m_bound(bound) {}

    // Naming a root is no call of the platform.
    RegKey Root(RegistryRoot root) override { return m_inner.Root(root); }
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override {
        return m_bound.Take() && m_inner.OpenKey(key, path, result);
    }
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override {
        return m_bound.Take() && m_inner.EnumKey(key, index, name);
    }
    bool QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                    std::uint32_t& size) override {
        return m_bound.Take() && m_inner.QueryValue(key, name, buffer, size);
    }
    bool DeleteValue(RegKey key, const std::string& name) override {
        return m_bound.Take() && m_inner.DeleteValue(key, name);
    }
    bool DeleteKey(RegKey key, const std::string& path) override {
        return m_bound.Take() && m_inner.DeleteKey(key, path);
    }
    void CloseKey(RegKey key) override { m_inner.CloseKey(key); }

private:
    Registry& m_inner;
    CallBound& m_bound;
};

// The ProfileReader port with every read counted against `bound`; past it a
// read gives its default, as a missing key does.
class BoundedProfile : public ProfileReader {
public:
    BoundedProfile(ProfileReader& inner, CallBound& bound) : m_inner(inner), m_bound(bound) {}

    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        if (m_bound.Take()) return m_inner.GetString(file, section, key, defaultText, bufferSize);
        return bufferSize == 0 ? std::string() : defaultText.substr(0, bufferSize - 1);
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        return m_bound.Take() ? m_inner.GetInt(file, section, key, defaultValue) : defaultValue;
    }

private:
    ProfileReader& m_inner;
    CallBound& m_bound;
};

}  // namespace lumbrix
