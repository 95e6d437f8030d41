#include "fake_registry.h"

#include <algorithm>
#include <cstdio>

#include "common/case_fold.h"

namespace lumbrix_test {

namespace {

// A name as Wine orders it: folded, then each byte as the UTF-16 code unit
// the A functions make of it in code page 1252 (the same value but for
// 0x80-0x9f; the five bytes the code page leaves unassigned keep theirs).
std::u16string SortKey(const std::string& name) {
    static constexpr char16_t k80To9f[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
    };
    std::u16string key;
    for (char c : common::FoldedName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        key += byte >= 0x80 && byte <= 0x9f ? k80To9f[byte - 0x80] : static_cast<char16_t>(byte);
    }
    return key;
}

// Empty components are dropped: "SOFTWARE\base\" gives two parts, and an empty path gives none.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    // Two hex digits and the closing zero that snprintf writes.
    char two[3];
    for (char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
        out += two;
    }
    return out;
}

}  // namespace

FakeRegistry::FakeRegistry() {
    const std::pair<RegistryRoot, const char*> roots[] = {
        {RegistryRoot::ClassesRoot, "HKCR"},   {RegistryRoot::CurrentUser, "HKCU"},
        {RegistryRoot::LocalMachine, "HKLM"},  {RegistryRoot::Users, "HKU"},
        {RegistryRoot::CurrentConfig, "HKCC"}, {RegistryRoot::DynData, "HKDD"},
    };
    for (const auto& [root, name] : roots) {
        // Called from the constructor, this virtual call runs this class's own Root, not an
        // override further down.
        const RegKey key = Root(root);
        m_roots[key] = std::make_shared<Node>();
        m_roots[key]->name = name;
        m_rootNames[key] = name;
    }
}

namespace {
// A root's key: a value of its own, far from the opened keys' values.
RegKey RootKey(RegistryRoot root) {
    return static_cast<RegKey>(0x80000000u + static_cast<std::uintptr_t>(root));
}
}  // namespace

RegKey FakeRegistry::Root(RegistryRoot root) { return RootKey(root); }

std::shared_ptr<FakeRegistry::Node> FakeRegistry::RootNode(RegistryRoot root) const {
    return RootNode(RootKey(root));
}

// Null for anything but a root, which is how Resolve and CloseKey tell roots from opened handles.
std::shared_ptr<FakeRegistry::Node> FakeRegistry::RootNode(RegKey root) const {
    auto it = m_roots.find(root);
    return it == m_roots.end() ? nullptr : it->second;
}

std::shared_ptr<FakeRegistry::Node> FakeRegistry::Walk(const std::shared_ptr<Node>& from,
                                                       const std::string& path, bool create) const {
    if (!path.empty() && path.front() == '\\') return nullptr;  // ERROR_BAD_PATHNAME
    std::shared_ptr<Node> node = from;
    for (const std::string& part : SplitPath(path)) {
        auto& subkeys = node->subkeys;
        const std::u16string sortKey = SortKey(part);
        auto it = std::lower_bound(
            subkeys.begin(), subkeys.end(), sortKey,
            [](const std::shared_ptr<Node>& n, const std::u16string& key) { return n->sortKey < key; });
        if (it != subkeys.end() && (*it)->sortKey == sortKey) {
            node = *it;
            continue;
        }
        if (!create) return nullptr;
        auto child = std::make_shared<Node>();
        child->name = part;
        child->sortKey = sortKey;
        child->parent = node.get();
        it = subkeys.insert(it, child);
        node = child;
    }
    return node;
}

void FakeRegistry::AddKey(RegistryRoot root, const std::string& path) { Walk(RootNode(root), path, true); }

void FakeRegistry::SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                            const std::string& bytes) {
    auto node = Walk(RootNode(root), path, true);
    for (auto& value : node->values) {
        if (common::EqualNoCase(value.first, name)) {
            value.second = bytes;
            return;
        }
    }
    node->values.emplace_back(name, bytes);
}

void FakeRegistry::SetString(RegistryRoot root, const std::string& path, const std::string& name,
                             const std::string& text) {
    // The zero is added as a string of length one, since appending the literal "\0" would add
    // nothing.
    SetValue(root, path, name, text + std::string(1, '\0'));
}

void FakeRegistry::DenyDelete(RegistryRoot root, const std::string& path) {
    Walk(RootNode(root), path, true)->denyDelete = true;
}

bool FakeRegistry::HasKey(RegistryRoot root, const std::string& path) const {
    return Walk(RootNode(root), path, false) != nullptr;
}

bool FakeRegistry::HasValue(RegistryRoot root, const std::string& path, const std::string& name) const {
    auto node = Walk(RootNode(root), path, false);
    if (!node) return false;
    return std::any_of(node->values.begin(), node->values.end(),
                       [&](const auto& value) { return common::EqualNoCase(value.first, name); });
}

std::string FakeRegistry::KeyLine(RegistryRoot root, const std::string& path) const {
    auto node = Walk(RootNode(root), path, false);
    if (!node) return std::string();
    std::string line;
    // Climbs by parent pointers, so the stored spelling is used whatever case the path had. The
    // root has no parent and ends the loop; its name is put in front afterwards.
    for (const Node* n = node.get(); n->parent != nullptr; n = n->parent) line = "\\" + n->name + line;
    return RootNode(root)->name + line;
}

std::string FakeRegistry::ValueLine(RegistryRoot root, const std::string& path,
                                    const std::string& name) const {
    auto node = Walk(RootNode(root), path, false);
    if (!node) return std::string();
    for (const auto& value : node->values) {
        if (common::EqualNoCase(value.first, name)) return KeyLine(root, path) + " @" + value.first;
    }
    return std::string();
}

std::vector<std::string> FakeRegistry::ValueNames(RegistryRoot root, const std::string& path) const {
    std::vector<std::string> names;
    if (auto node = Walk(RootNode(root), path, false)) {
        for (const auto& value : node->values) names.push_back(value.first);
    }
    return names;
}

// Lists names of any length, unlike EnumKey, which fails on those too long for the buffer.
std::vector<std::string> FakeRegistry::SubkeyNames(RegistryRoot root, const std::string& path) const {
    std::vector<std::string> names;
    if (auto node = Walk(RootNode(root), path, false)) {
        for (const auto& child : node->subkeys) names.push_back(child->name);
    }
    return names;
}

bool FakeRegistry::ReadValue(RegistryRoot root, const std::string& path, const std::string& name,
                             std::string& bytes) const {
    auto node = Walk(RootNode(root), path, false);
    if (!node) return false;
    for (const auto& value : node->values) {
        if (common::EqualNoCase(value.first, name)) {
            bytes = value.second;
            return true;
        }
    }
    return false;
}

// Mirrors the conditions in DeleteKey; a change to one needs the same change in the other.
bool FakeRegistry::Deletable(RegistryRoot root, const std::string& path) const {
    auto node = Walk(RootNode(root), path, false);
    return node && node->parent != nullptr && node->subkeys.empty() && !node->denyDelete;
}

// The order in which the stack is worked off does not matter, as the set sorts the lines. Values
// are written in hex so that zero bytes show: the text "x" appears as 7800.
std::set<std::string> FakeRegistry::Snapshot() const {
    std::set<std::string> lines;
    std::vector<std::pair<std::string, const Node*>> stack;
    for (const auto& [key, node] : m_roots) stack.emplace_back(m_rootNames.at(key), node.get());
    while (!stack.empty()) {
        // Copies the entry, because a reference into the stack would dangle after the pop.
        auto [path, node] = stack.back();
        stack.pop_back();
        lines.insert(path);
        for (const auto& value : node->values)
            lines.insert(path + " @" + value.first + "=" + Hex(value.second));
        for (const auto& child : node->subkeys) stack.emplace_back(path + "\\" + child->name, child.get());
    }
    return lines;
}

// A negative budget means no limit. With a budget of 2, two calls pass and every later one fails
// and is logged; refused calls still count in m_calls.
bool FakeRegistry::Spend(const char* operation) {
    ++m_calls;
    if (m_budget < 0) return true;
    if (m_budget == 0) {
        m_misuse.push_back(std::string("call budget exhausted at ") + operation);
        return false;
    }
    --m_budget;
    return true;
}

// An unknown handle is the caller's mistake and goes into the misuse list; a handle to a deleted
// key is open in its own right and merely fails.
std::shared_ptr<FakeRegistry::Node> FakeRegistry::Resolve(RegKey key, const char* operation) {
    if (auto root = RootNode(key)) return root;
    auto it = m_handles.find(key);
    if (it == m_handles.end()) {
        m_misuse.push_back(std::string(operation) + " on a handle that is not open");
        return nullptr;
    }
    if (it->second->deleted) return nullptr;  // ERROR_KEY_DELETED
    return it->second;
}

bool FakeRegistry::OpenKey(RegKey key, const std::string& path, RegKey& result) {
    if (!Spend("OpenKey")) return false;
    auto node = Resolve(key, "OpenKey");
    if (!node) return false;
    if (path.empty()) {
        result = key;
        return true;
    }
    auto target = Walk(node, path, false);
    if (!target) return false;
    result = static_cast<RegKey>(m_nextHandle);
    m_nextHandle += 4;
    m_handles[result] = target;
    ++m_opens;
    return true;
}

bool FakeRegistry::EnumKey(RegKey key, std::uint32_t index, std::string& name) {
    ++m_enumCalls;
    if (!Spend("EnumKey")) return false;
    auto node = Resolve(key, "EnumKey");
    if (!node || index >= node->subkeys.size()) return false;
    const std::string& found = node->subkeys[index]->name;
    // The name needs room for a closing zero, so its length must stay below the buffer size. On
    // failure name is left as it was.
    if (found.size() >= lumbrix::kRegBufferSize) return false;  // ERROR_MORE_DATA
    name = found;
    return true;
}

bool FakeRegistry::QueryValue(RegKey key, const std::string& name, lumbrix::RegValueBuffer& buffer,
                              std::uint32_t& size) {
    if (!Spend("QueryValue")) return false;
    auto node = Resolve(key, "QueryValue");
    if (!node) return false;
    for (const auto& value : node->values) {
        if (!common::EqualNoCase(value.first, name)) continue;
        const std::size_t length = value.second.size();
        const std::uint32_t capacity = size;
        size = static_cast<std::uint32_t>(length);
        if (length > capacity || length > buffer.size()) return false;  // ERROR_MORE_DATA
        std::copy(value.second.begin(), value.second.end(), buffer.begin());
        return true;
    }
    return false;
}

bool FakeRegistry::DeleteValue(RegKey key, const std::string& name) {
    if (!Spend("DeleteValue")) return false;
    auto node = Resolve(key, "DeleteValue");
    if (!node) return false;
    auto& values = node->values;
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const auto& value) { return common::EqualNoCase(value.first, name); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

bool FakeRegistry::DeleteKey(RegKey key, const std::string& path) {
    if (!Spend("DeleteKey")) return false;
    auto node = Resolve(key, "DeleteKey");
    if (!node) return false;
    // Target shares ownership of the node, which keeps it alive after it is taken out of its
    // parent's list below.
    auto target = path.empty() ? node : Walk(node, path, false);
    if (!target || target->parent == nullptr) return false;            // a root is never deleted
    if (!target->subkeys.empty() || target->denyDelete) return false;  // ERROR_ACCESS_DENIED
    auto& siblings = target->parent->subkeys;
    siblings.erase(std::find(siblings.begin(), siblings.end(), target));
    // Other handles may still refer to this node; the mark makes Resolve turn them away. The
    // parent pointer is cleared because the parent may be freed before the node is.
    target->deleted = true;
    target->parent = nullptr;
    return true;
}

bool FakeRegistry::ValueExists(RegKey key, const std::string& name) {
    auto node = Resolve(key, "ValueExists");
    if (!node) return false;
    return std::any_of(node->values.begin(), node->values.end(),
                       [&](const auto& value) { return common::EqualNoCase(value.first, name); });
}

bool FakeRegistry::SubkeyCount(RegKey key, const std::string& path, std::uint32_t& count) {
    auto node = Resolve(key, "SubkeyCount");
    if (!node) return false;
    auto target = path.empty() ? node : Walk(node, path, false);
    if (!target) return false;
    count = static_cast<std::uint32_t>(target->subkeys.size());
    return true;
}

// Counts as a call but takes nothing from the budget, so handles can still be closed once the
// budget is used up.
void FakeRegistry::CloseKey(RegKey key) {
    ++m_calls;
    if (RootNode(key)) {
        m_misuse.push_back("CloseKey on a predefined root key");
        return;
    }
    // Nothing erased means the handle was never given out or was closed before. For a deleted key,
    // erasing its last handle also frees the node.
    if (m_handles.erase(key) == 0) {
        m_misuse.push_back("CloseKey on a handle that is not open");
        return;
    }
    ++m_closes;
}

}  // namespace lumbrix_test
