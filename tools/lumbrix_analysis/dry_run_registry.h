#pragma once
// The Registry port for a dry run of the clean-up: reads go to the real
// registry, deletions are only recorded, with the key's path, and only when
// they would succeed (the value exists; the key exists and has no subkeys, as
// the platform deletes no key that has any). What is recorded is gone for the
// rest of the run, as it would be: a later open or read of it fails, a key
// whose last subkeys went can go too, and its parent names its subkeys
// without it, each at the index it has once it is deleted. So a walk steps
// back after a deletion and makes the very calls Lumbrix makes, call for
// call. Paths compare as the registry compares them: without regard to case,
// and with empty components ("A\\B", "A\B\") skipped.
//
// What it holds stays bounded whatever the run: each key's path is held once
// (a deletion refers to it), and only the first kMaxListedDeletions
// deletions are listed; the others are counted.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lumbrix/core/registry.h"
#include "registry_inspector.h"
#include "work_budget.h"

namespace lumbrix_analysis {

// The deletions a dry run lists one by one; a longer list is summarised by
// its counts. Far more than a set-up file names, few enough to read.
inline constexpr std::size_t kMaxListedDeletions = 1000;

// One deletion the dry run found: a key, or one value of a key.
struct DryRunDeletion {
    bool isValue = false;
    std::uint32_t key = 0;  // the key's path: DryRunRegistry::KeyPath(key)
    std::string value;      // the value's name ("" for the unnamed value)
};

class DryRunRegistry : public lumbrix::Registry {
public:
    DryRunRegistry(lumbrix::Registry& real, RegistryInspector& inspector)
        : m_real(real), m_inspector(inspector) {}

    // From now on each call to the inspector spends what it costs of
    // `budget` (null: nothing); the calls made through this port are charged
    // by whoever makes them.
    void ChargeInspectorTo(WorkBudget* budget) { m_budget = budget; }

    lumbrix::RegKey Root(lumbrix::RegistryRoot root) override;
    bool OpenKey(lumbrix::RegKey key, const std::string& path, lumbrix::RegKey& result) override;
    bool EnumKey(lumbrix::RegKey key, std::uint32_t index, std::string& name) override;
    bool QueryValue(lumbrix::RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                    std::uint32_t& size) override;
    bool DeleteValue(lumbrix::RegKey key, const std::string& name) override;
    bool DeleteKey(lumbrix::RegKey key, const std::string& path) override;
    void CloseKey(lumbrix::RegKey key) override;

    // The first kMaxListedDeletions deletions, in order.
    const std::vector<DryRunDeletion>& Deletions() const { return m_listed; }
    // Every deletion recorded, listed or not.
    std::size_t KeysDeleted() const { return m_keysDeleted; }
    std::size_t ValuesDeleted() const { return m_valuesDeleted; }
    // The path of a deleted key or of a key whose value was deleted, root
    // included, with the names as the rules gave them.
    const std::string& KeyPath(std::uint32_t key) const { return m_keyPaths[key]; }
    // "key PATH" or "value PATH\NAME" ("(unnamed)" for the unnamed value).
    std::string Describe(const DryRunDeletion& deletion) const;

private:
    // What the run has learnt of one key's subkeys in the registry's own
    // order: the names at real indexes 0 .. learnt - 1 (as hashes of their
    // folded names, to place a subkey deleted by its path), and which of them
    // are gone. A subkey recorded as gone is thus passed over once a run.
    struct Listing {
        std::uint32_t learnt = 0;
        bool ended = false;  // the registry named no subkey at index `learnt`
        std::unordered_map<std::uint64_t, std::uint32_t> indexOf;
        std::vector<std::uint32_t> gone;  // real indexes, ascending
    };

    std::string PathOf(lumbrix::RegKey key) const;
    bool IsGone(const std::string& folded) const;
    bool HasSubkeysLeft(lumbrix::RegKey key, const std::string& path, const std::string& folded);
    std::uint32_t KeyIndex(const std::string& path);
    void List(DryRunDeletion deletion);
    void Charge(std::size_t calls);
    void NoteGone(const std::string& folded);

    lumbrix::Registry& m_real;
    RegistryInspector& m_inspector;
    WorkBudget* m_budget = nullptr;
    std::set<std::string> m_goneKeys;                              // folded paths
    std::map<std::string, Listing> m_listings;                     // folded path -> its subkeys
    std::map<std::string, std::uint32_t> m_goneSubkeys;            // folded path -> its direct subkeys gone
    std::set<std::pair<std::uint32_t, std::string>> m_goneValues;  // key, folded value name
    std::map<lumbrix::RegKey, std::string> m_rootNames;
    std::map<lumbrix::RegKey, std::string> m_paths;  // open keys
    std::vector<std::string> m_keyPaths;
    std::map<std::string, std::uint32_t> m_keyIndex;  // folded path -> index in m_keyPaths
    std::vector<DryRunDeletion> m_listed;
    std::size_t m_keysDeleted = 0;
    std::size_t m_valuesDeleted = 0;
};

}  // namespace lumbrix_analysis
