#include "dry_run_registry.h"

#include <algorithm>
#include <limits>

#include "common/case_fold.h"

namespace lumbrix_analysis {

// The analysis is written in Lumbrix's own terms: its ports, limits and names.
using namespace lumbrix;

namespace {

// `key` and `path` below it as the registry reads them: the components
// joined by single backslashes, empty ones skipped.
std::string Joined(const std::string& key, const std::string& path) {
    std::string joined;
    const auto add = [&joined](const std::string& text) {
        std::size_t from = 0;
        while (from <= text.size()) {
            std::size_t to = text.find('\\', from);
            if (to == std::string::npos) to = text.size();
            if (to > from) {
                if (!joined.empty()) joined += '\\';
                joined.append(text, from, to - from);
            }
            from = to + 1;
        }
    };
    add(key);
    add(path);
    return joined;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// FNV-1a, 64 bits on every build: a 32-bit hash would collide among the
// tens of thousands of subkeys a walk can name.
std::uint64_t NameHash(const std::string& folded) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : folded) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

void DryRunRegistry::Charge(std::size_t calls) {
    if (m_budget != nullptr) m_budget->Spend(calls);
}

RegKey DryRunRegistry::Root(RegistryRoot root) {
    const RegKey key = m_real.Root(root);
    m_rootNames[key] = common::RegistryRootName(root);
    return key;
}

std::string DryRunRegistry::PathOf(RegKey key) const {
    const auto root = m_rootNames.find(key);
    if (root != m_rootNames.end()) return root->second;
    const auto it = m_paths.find(key);
    return it == m_paths.end() ? std::string("?") : it->second;
}

bool DryRunRegistry::IsGone(const std::string& folded) const {
    // The key itself, or any key above it.
    std::string prefix = folded;
    while (!prefix.empty()) {
        if (m_goneKeys.count(prefix) != 0) return true;
        prefix = ParentOf(prefix);
    }
    return false;
}

bool DryRunRegistry::HasSubkeysLeft(RegKey key, const std::string& path, const std::string& folded) {
    Charge(kSubkeyCountCalls);
    std::uint32_t count = 0;
    // A key that cannot be opened or asked: it stays.
    if (!m_inspector.SubkeyCount(key, path, count)) return true;
    const auto gone = m_goneSubkeys.find(folded);
    return count > (gone == m_goneSubkeys.end() ? 0u : gone->second);
}

std::uint32_t DryRunRegistry::KeyIndex(const std::string& path) {
    const auto [it, added] =
        m_keyIndex.try_emplace(common::FoldedName(path), static_cast<std::uint32_t>(m_keyPaths.size()));
    if (added) m_keyPaths.push_back(path);
    return it->second;
}

void DryRunRegistry::List(DryRunDeletion deletion) {
    if (m_listed.size() < kMaxListedDeletions) m_listed.push_back(std::move(deletion));
}

bool DryRunRegistry::OpenKey(RegKey key, const std::string& path, RegKey& result) {
    const std::string full = Joined(PathOf(key), path);
    if (!path.empty() && IsGone(common::FoldedName(full))) return false;
    if (!m_real.OpenKey(key, path, result)) return false;
    if (result != key) m_paths[result] = full;
    return true;
}

// A key recorded as gone, though still open, answers as a deleted key does:
// every call on it fails. Otherwise subkey `index` is the index-th of those
// not gone, in the registry's order, as the registry names it after the
// deletions: one call of the platform where the run has learnt its place,
// else one for it and one more for each gone subkey passed over on the way.
bool DryRunRegistry::EnumKey(RegKey key, std::uint32_t index, std::string& name) {
    const std::string folded = common::FoldedName(PathOf(key));
    if (IsGone(folded)) return false;
    Listing& listing = m_listings[folded];
    // The k-th gone subkey (from 0) has gone[k] - k subkeys not gone before
    // it; the one asked for has `index` before it, so it comes after every
    // gone one with at most `index` before it.
    const std::vector<std::uint32_t>& gone = listing.gone;
    std::size_t passed = 0;
    for (std::size_t step = gone.size(); step > 0; step /= 2)
        while (passed + step <= gone.size() && gone[passed + step - 1] - (passed + step - 1) <= index)
            passed += step;
    const std::uint64_t real = static_cast<std::uint64_t>(index) + passed;
    if (real < listing.learnt) return m_real.EnumKey(key, static_cast<std::uint32_t>(real), name);
    for (bool first = true;; first = false) {
        if (listing.ended || listing.learnt == std::numeric_limits<std::uint32_t>::max()) return false;
        // The first call is the clean-up's own, charged by whoever made it.
        if (!first) Charge(1);
        if (!m_real.EnumKey(key, listing.learnt, name)) {
            listing.ended = true;
            return false;
        }
        const std::uint32_t at = listing.learnt++;
        const std::string child = common::FoldedName(name);
        listing.indexOf.emplace(NameHash(child), at);
        if (m_goneKeys.count(folded + "\\" + child) != 0) {
            listing.gone.push_back(at);
            continue;
        }
        // Every gone subkey before `at` is in the list by now.
        if (at - listing.gone.size() == index) return true;
    }
}

bool DryRunRegistry::QueryValue(RegKey key, const std::string& name, RegValueBuffer& buffer,
                                std::uint32_t& size) {
    const std::string path = PathOf(key);
    if (IsGone(common::FoldedName(path))) return false;
    const auto known = m_keyIndex.find(common::FoldedName(path));
    if (known != m_keyIndex.end() && m_goneValues.count({known->second, common::FoldedName(name)}) != 0)
        return false;
    return m_real.QueryValue(key, name, buffer, size);
}

bool DryRunRegistry::DeleteValue(RegKey key, const std::string& name) {
    const std::string path = PathOf(key);
    if (IsGone(common::FoldedName(path))) return false;
    const std::uint32_t index = KeyIndex(path);
    // Value names compare without regard to case only: a backslash is part of one.
    std::pair<std::uint32_t, std::string> id{index, common::FoldedName(name)};
    if (m_goneValues.count(id) != 0) return false;
    Charge(kValueExistsCalls);
    if (!m_inspector.ValueExists(key, name)) return false;
    m_goneValues.insert(std::move(id));
    ++m_valuesDeleted;
    List(DryRunDeletion{true, index, name});
    return true;
}

bool DryRunRegistry::DeleteKey(RegKey key, const std::string& path) {
    const std::string full = Joined(PathOf(key), path);
    const std::string folded = common::FoldedName(full);
    if (IsGone(folded) || HasSubkeysLeft(key, path, folded)) return false;
    NoteGone(folded);
    ++m_keysDeleted;
    // Its path is held (again) only when it is listed: the gone keys hold it already.
    if (m_listed.size() < kMaxListedDeletions) List(DryRunDeletion{false, KeyIndex(full), {}});
    // As the platform answers: deleted. Its parent names it no more, so a walk
    // steps back onto the subkey that moves into its place.
    return true;
}

void DryRunRegistry::NoteGone(const std::string& folded) {
    m_goneKeys.insert(folded);
    const std::string parent = ParentOf(folded);
    ++m_goneSubkeys[parent];
    // Where its parent's listing has named it, it is gone from there; else it
    // lies past what was learnt, and is passed over when the listing gets there.
    const auto listing = m_listings.find(parent);
    if (listing == m_listings.end()) return;
    const auto at = listing->second.indexOf.find(NameHash(LastComponent(folded)));
    if (at == listing->second.indexOf.end()) return;
    std::vector<std::uint32_t>& gone = listing->second.gone;
    const auto place = std::lower_bound(gone.begin(), gone.end(), at->second);
    if (place == gone.end() || *place != at->second) gone.insert(place, at->second);
}

void DryRunRegistry::CloseKey(RegKey key) {
    m_paths.erase(key);
    m_real.CloseKey(key);
}

std::string DryRunRegistry::Describe(const DryRunDeletion& deletion) const {
    const std::string& path = KeyPath(deletion.key);
    if (!deletion.isValue) return "key " + path;
    return "value " + path + "\\" + (deletion.value.empty() ? "(unnamed)" : deletion.value);
}

}  // namespace lumbrix_analysis
