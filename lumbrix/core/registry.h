#pragma once
// Port: the registry, as the clean-up engine uses it.
// On Windows: RegOpenKeyA, RegEnumKeyExA, RegQueryValueExA, RegDeleteValueA,
// RegDeleteKeyA, RegCloseKey.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/registry_root.h"
#include "common/unique_handle.h"

namespace lumbrix {

// An open key, or a root key as Registry::Root gives it: an opaque value
// that only the registry that gave it out reads. A type of its own, so that
// neither a number nor another port's handle passes for a key.
enum class RegKey : std::uintptr_t {};
// No key: what a holder holds before anything is opened.
inline constexpr RegKey kNoRegKey{};

using common::RegistryRoot;

// Every name and value read goes through a buffer of this many bytes.
inline constexpr std::size_t kRegBufferSize = 256;
using RegValueBuffer = std::array<std::uint8_t, kRegBufferSize>;

class Registry {
public:
    virtual ~Registry() = default;

    // The key of a predefined root. Never opened, never to be closed.
    virtual RegKey Root(RegistryRoot root) = 0;

    // Opens the key at `path` below the open key `key`. An empty path gives
    // back `key` itself, not a second handle to it (nothing new to close).
    // True on success; on failure `result` is untouched.
    virtual bool OpenKey(RegKey key, const std::string& path, RegKey& result) = 0;

    // The name of `key`'s subkey at the 0-based `index`, read into a 256-byte
    // buffer. False when there is no subkey at that index, its name does not
    // fit the buffer, or on any other error. Subkeys come in the registry's
    // own order; after a subkey is deleted the ones behind it move down by one.
    virtual bool EnumKey(RegKey key, std::uint32_t index, std::string& name) = 0;

    // Reads the data of value `name` (empty: the unnamed value) into `buffer`.
    // `size` goes in as the buffer size and comes back as the data's length.
    // False when the value is missing, its data is longer than the buffer, or
    // on any other error; the type of the value is not reported.
    virtual bool QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                            std::uint32_t& size) = 0;

    // Deletes value `name` of `key` (empty: the unnamed value).
    virtual bool DeleteValue(RegKey key, const std::string& name) = 0;

    // Deletes the key at `path` below `key`. An EMPTY path deletes `key`
    // itself. A key that still has subkeys is not deleted (Windows NT and
    // Wine refuse with "access denied"). True when the key is gone.
    virtual bool DeleteKey(RegKey key, const std::string& path) = 0;

    // Closes a key that OpenKey opened.
    virtual void CloseKey(RegKey key) = 0;
};

// Closes a key that Registry::OpenKey opened.
struct RegKeyCloser {
    Registry* registry = nullptr;
    void operator()(RegKey key) const { registry->CloseKey(key); }
};
using OwnedRegKey = common::UniqueHandle<RegKey, RegKeyCloser>;

// One key opened below another, closed exactly once: at Close() or at
// destruction. When the registry gives back the parent key itself (empty
// path), the key is borrowed: nothing is
// owned and nothing is closed.
class ScopedKey {
public:
    explicit ScopedKey(Registry& registry) : m_registry(registry) {}

    // Opens `path` below `parent`, closing whatever was held before.
    bool Open(RegKey parent, const std::string& path) {
        Close();
        RegKey opened = kNoRegKey;
        if (!m_registry.OpenKey(parent, path, opened)) return false;
        m_key = opened;
        m_open = true;
        if (opened != parent) m_owner = OwnedRegKey(opened, RegKeyCloser{&m_registry});
        return true;
    }

    RegKey Get() const { return m_key; }
    bool IsOpen() const { return m_open; }

    // Closes the key if this holder opened it; afterwards it holds nothing.
    void Close() {
        m_owner.Reset();
        m_open = false;
        m_key = kNoRegKey;
    }

private:
    Registry& m_registry;
    RegKey m_key = kNoRegKey;
    bool m_open = false;
    OwnedRegKey m_owner;
};

}  // namespace lumbrix
