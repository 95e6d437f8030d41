#include "reg_cleaner.h"

#include <algorithm>
#include <cstring>

namespace lumbrix {

// Both names joined here, not printed with "%s_%d" and "Del_Item%d": the C
// runtime's printf family weighs some 20 KB in the image.
std::string RuleSectionName(std::int32_t n) { return std::string(kCleanupSection) + "_" + std::to_string(n); }

std::string ItemKeyName(std::int32_t k) { return "Del_Item" + std::to_string(k); }

CRegCleaner::CRegCleaner(Registry& registry, ProfileReader& profile, std::uint32_t callLimit,
                         RuleObserver* observer)
    : m_bound(callLimit), m_registry(registry, m_bound), m_profile(profile, m_bound), m_observer(observer) {}

void CRegCleaner::CleanRegistry(const std::string& configPath) {
    m_strConfigPath = configPath;
    const std::int32_t ruleCount =
        std::min(m_profile.GetInt(configPath, kCleanupSection, kRuleCountKey, 0), kMaxRules);

    for (std::int32_t n = 0; n < ruleCount && !m_bound.Reached(); ++n) {
        LoadRule(configPath, n);
        if (m_observer != nullptr) m_observer->RuleLoaded(m_rule);
        if (m_rule.nDoubleCheck == 0) {
            CleanNamedParent(m_rule.strRootKey, Check::None);
        } else if (!m_rule.strCheckParentKey.empty()) {
            CleanNamedParent(m_rule.strRootKey, Check::ValueMustMatch);
        } else {
            CleanCheckedSubkeys(m_rule.strRootKey);
        }
    }
}

void CRegCleaner::LoadRule(const std::string& configPath, std::int32_t n) {
    m_strConfigPath = configPath;
    m_rule.strSection = RuleSectionName(n);
    const auto text = [&](const char* key) {
        return m_profile.GetString(configPath, m_rule.strSection, key, "", kRuleTextBufferSize);
    };
    m_rule.strRootKey = text(kRootKeyKey);
    m_rule.strStartKey = text(kStartKeyKey);
    m_rule.strCheckParentKey = text(kCheckParentKeyKey);
    m_rule.strCheckSubKey = text(kCheckSubKeyKey);
    m_rule.strCheckItem = text(kCheckItemKey);
    m_rule.strCheckValue = text(kCheckValueKey);

    m_rule.nDoubleCheck = m_profile.GetInt(configPath, m_rule.strSection, kDoubleCheckKey, 1);
    m_rule.nType = m_profile.GetInt(configPath, m_rule.strSection, kTypeKey, DeleteValues);
    m_rule.nItemNum =
        std::min(m_profile.GetInt(configPath, m_rule.strSection, kItemNumKey, 0), kMaxValuesPerRule);
}

RegistryRoot CRegCleaner::RootKeyFromName(const std::string& name) {
    return common::RegistryRootFromName(name).value_or(RegistryRoot::LocalMachine);
}

bool CRegCleaner::ValueMatches(RegKey key, const std::string& subKeyPath, const std::string& valueName,
                               const std::string& expected) {
    ScopedKey subKey(m_registry);
    RegKey source = key;
    if (!subKeyPath.empty()) {
        if (!subKey.Open(key, subKeyPath)) return false;
        source = subKey.Get();
    }

    RegValueBuffer buffer{};
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    if (!m_registry.QueryValue(source, valueName, buffer, size)) return false;

    // The data as text: up to the first zero byte, never past what was read.
    const std::size_t read = std::min<std::size_t>(size, buffer.size());
    const auto* begin = reinterpret_cast<const char*>(buffer.data());
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, read));
    const std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - begin) : read;
    return expected.size() == length && std::memcmp(expected.data(), begin, length) == 0;
}

void CRegCleaner::DeleteItems(RegKey key, const std::string& subKeyPath) {
    ScopedKey subKey(m_registry);
    RegKey target = key;
    if (!subKeyPath.empty()) {
        if (!subKey.Open(key, subKeyPath)) return;
        target = subKey.Get();
    }

    for (std::int32_t k = 0; k < m_rule.nItemNum && !m_bound.Reached(); ++k) {
        const std::string valueName =
            m_profile.GetString(m_strConfigPath, m_rule.strSection, ItemKeyName(k), "", kRuleTextBufferSize);
        m_registry.DeleteValue(target, valueName);  // a missing value is passed over
    }
}

bool CRegCleaner::ActOnParent(ScopedKey& parent, RegKey start, const std::string& parentName) {
    switch (m_rule.nType) {
        case DeleteValues:
            DeleteItems(parent.Get(), m_rule.strCheckSubKey);
            parent.Close();
            return false;
        case DeleteSubKey:
            // An empty path would delete the parent key itself.
            if (!m_rule.strCheckSubKey.empty()) m_registry.DeleteKey(parent.Get(), m_rule.strCheckSubKey);
            parent.Close();
            return false;
        case DeleteParentKey:
            parent.Close();
            // An empty name means the parent key is the start key itself (unchecked
            // mode without a parent path): the start key is never deleted, and an
            // empty path would do just that.
            if (parentName.empty()) return false;
            return m_registry.DeleteKey(start, parentName);
        default:
            parent.Close();
            return false;
    }
}

void CRegCleaner::CleanNamedParent(const std::string& rootKeyName, Check check) {
    const RegKey root = m_registry.Root(RootKeyFromName(rootKeyName));
    ScopedKey start(m_registry);
    if (!start.Open(root, m_rule.strStartKey)) return;
    // An empty parent path gives back the start key itself; `parent` then owns
    // nothing and the start key is closed once, by `start`.
    ScopedKey parent(m_registry);
    if (!parent.Open(start.Get(), m_rule.strCheckParentKey)) return;
    if (check == Check::ValueMustMatch &&
        !ValueMatches(parent.Get(), m_rule.strCheckSubKey, m_rule.strCheckItem, m_rule.strCheckValue))
        return;
    ActOnParent(parent, start.Get(), m_rule.strCheckParentKey);
}

void CRegCleaner::CleanCheckedSubkeys(const std::string& rootKeyName) {
    const RegKey root = m_registry.Root(RootKeyFromName(rootKeyName));
    ScopedKey start(m_registry);
    if (!start.Open(root, m_rule.strStartKey)) return;

    // The index has the width of the platform's own (32 bits), so a start key
    // with 65,536 or more subkeys is walked to its end, without wrapping.
    std::uint32_t index = 0;
    std::string name;
    // Past the bound the next name is refused, and the walk ends there.
    while (m_registry.EnumKey(start.Get(), index, name)) {
        ++index;
        ScopedKey parent(m_registry);
        if (!parent.Open(start.Get(), name)) continue;
        if (!ValueMatches(parent.Get(), m_rule.strCheckSubKey, m_rule.strCheckItem, m_rule.strCheckValue))
            continue;
        // Only a deletion that happened moves the next subkey into this index;
        // after a failed one the same subkey stays here and is passed over.
        if (ActOnParent(parent, start.Get(), name)) --index;
    }
}

}  // namespace lumbrix
