#pragma once
// An in-memory registry that behaves as Wine's does for the operations of the
// Registry port, and keeps a ledger of how it was used (handles opened and
// closed, misuse such as closing a root or an unknown handle).
//
// Behaviour copied from the platform (checked under Wine 8):
//  - key and value names are compared without regard to case, A-Z and the
//    accented letters of code page 1252 folded (common::EqualNoCase); subkeys
//    are enumerated in Wine's order: the folded names compared by UTF-16 code
//    unit, so "\x9a" (U+0161) comes after "\xff" (U+00FF);
//  - after a subkey is deleted the ones behind it move down by one index;
//  - an empty path opens the very key passed in (no new handle), and an empty
//    path deletes the key passed in;
//  - a path's empty components are skipped; a leading backslash fails;
//  - a key that still has subkeys cannot be deleted (access denied);
//  - a subkey name longer than 255 bytes cannot be enumerated into 256 bytes;
//  - reading a value longer than the 256-byte buffer fails;
//  - a handle to a deleted key fails every operation but closing.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lumbrix/core/registry.h"

namespace lumbrix_test {

using lumbrix::RegistryRoot;
using lumbrix::RegKey;

class FakeRegistry : public lumbrix::Registry {
public:
    FakeRegistry();

    // Building and inspecting the tree (no ledger entries). `path` is below
    // the predefined root `root`; missing keys on the way are created.
    void AddKey(RegistryRoot root, const std::string& path);
    void SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                  const std::string& bytes);
    // A text value as the A functions store it: its characters and a zero byte.
    void SetString(RegistryRoot root, const std::string& path, const std::string& name,
                   const std::string& text);
    // Makes deleting this key fail, as a key without delete access would.
    void DenyDelete(RegistryRoot root, const std::string& path);
    bool HasKey(RegistryRoot root, const std::string& path) const;
    bool HasValue(RegistryRoot root, const std::string& path, const std::string& name) const;
    // Every key as "ROOT\path" and every value as "ROOT\path @name=hex".
    std::set<std::string> Snapshot() const;
    // The snapshot line of a key ("ROOT\path" with the names as stored) or of
    // a value ("ROOT\path @name"), or "" when it does not exist.
    std::string KeyLine(RegistryRoot root, const std::string& path) const;
    std::string ValueLine(RegistryRoot root, const std::string& path, const std::string& name) const;
    std::vector<std::string> SubkeyNames(RegistryRoot root, const std::string& path) const;
    std::vector<std::string> ValueNames(RegistryRoot root, const std::string& path) const;
    bool ReadValue(RegistryRoot root, const std::string& path, const std::string& name,
                   std::string& bytes) const;
    // True when DeleteKey would remove this key: it exists, is not a root,
    // has no subkeys and is not protected by DenyDelete.
    bool Deletable(RegistryRoot root, const std::string& path) const;

    // What the dry run's inspector asks, by handle, as the platform answers:
    // whether the key has the value (however long its data), and how many
    // subkeys the key at `path` below it has. Not port calls: not counted.
    bool ValueExists(RegKey key, const std::string& name);
    bool SubkeyCount(RegKey key, const std::string& path, std::uint32_t& count);

    // Ledger.
    int OpenCount() const { return m_opens; }
    int CloseCount() const { return m_closes; }
    std::size_t OpenHandleCount() const { return m_handles.size(); }
    const std::vector<std::string>& Misuse() const { return m_misuse; }
    int EnumCalls() const { return m_enumCalls; }
    // Every port call, CloseKey included.
    long CallCount() const { return m_calls; }
    // Calls after `budget` more port calls all fail (and are logged as misuse),
    // so a walk that would never end ends and the test can tell.
    void SetCallBudget(long budget) { m_budget = budget; }

    // The port. Naming a root is no call of the platform's: it is not counted.
    RegKey Root(RegistryRoot root) override;
    bool OpenKey(RegKey key, const std::string& path, RegKey& result) override;
    bool EnumKey(RegKey key, std::uint32_t index, std::string& name) override;
    bool QueryValue(RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override;
    bool DeleteValue(RegKey key, const std::string& name) override;
    bool DeleteKey(RegKey key, const std::string& path) override;
    void CloseKey(RegKey key) override;

    struct Node {
        std::string name;
        std::u16string sortKey;  // the name as Wine orders it (and finds it: equal keys, one name)
        Node* parent = nullptr;
        std::vector<std::shared_ptr<Node>> subkeys;  // in enumeration order
        std::vector<std::pair<std::string, std::string>> values;
        bool deleted = false;
        bool denyDelete = false;
    };

private:
    std::shared_ptr<Node> Resolve(RegKey key, const char* operation);
    std::shared_ptr<Node> Walk(const std::shared_ptr<Node>& from, const std::string& path, bool create) const;
    std::shared_ptr<Node> RootNode(RegKey root) const;
    std::shared_ptr<Node> RootNode(RegistryRoot root) const;
    bool Spend(const char* operation);

    std::map<RegKey, std::shared_ptr<Node>> m_roots;
    std::map<RegKey, std::string> m_rootNames;
    std::map<RegKey, std::shared_ptr<Node>> m_handles;
    std::uintptr_t m_nextHandle = 0x1000;  // the next opened key's value
    int m_opens = 0;
    int m_closes = 0;
    int m_enumCalls = 0;
    long m_calls = 0;
    long m_budget = -1;
    std::vector<std::string> m_misuse;
};

}  // namespace lumbrix_test
