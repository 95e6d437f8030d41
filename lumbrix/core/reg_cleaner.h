#pragma once
// The registry clean-up engine: runs the numbered clean-up rules of the
// configuration file ("Del_Registry", "Del_Registry_0", ...) against the
// registry. Reports nothing; every failure ends the smallest step it touches.
#include <cstdint>
#include <string>

#include "cleanup_bound.h"
#include "config_limits.h"
#include "profile_reader.h"
#include "registry.h"

namespace lumbrix {

// Section and key names of the clean-up part of the configuration file.
inline constexpr const char* kCleanupSection = "Del_Registry";
inline constexpr const char* kRuleCountKey = "Del_RegNum";
inline constexpr const char* kRootKeyKey = "Del_RootKey";
inline constexpr const char* kStartKeyKey = "Del_StartKey";
inline constexpr const char* kCheckParentKeyKey = "Del_CheckParentKey";
inline constexpr const char* kCheckSubKeyKey = "Del_CheckSubKey";
inline constexpr const char* kCheckItemKey = "Del_CheckItem";
inline constexpr const char* kCheckValueKey = "Del_CheckValue";
inline constexpr const char* kDoubleCheckKey = "Del_DoubleCheck";
inline constexpr const char* kTypeKey = "Del_Type";
inline constexpr const char* kItemNumKey = "Del_ItemNum";

// The section of rule n: "Del_Registry_<n>", the number in decimal without
// leading zeros.
std::string RuleSectionName(std::int32_t n);
// The key of a rule's value name k: "Del_Item<k>".
std::string ItemKeyName(std::int32_t k);

// Texts of the configuration file are read through buffers of this size.
inline constexpr std::size_t kRuleTextBufferSize = 256;

// Delete types ("Del_Type"); any other value deletes nothing.
enum DeleteType : std::int32_t {
    DeleteValues = 1,     // the values Del_Item0.. of the check key
    DeleteSubKey = 2,     // the key "Del_CheckSubKey" below the parent key
    DeleteParentKey = 3,  // the parent key itself
};

// One clean-up rule as its section gives it (every key read, missing ones as
// their defaults).
struct CleanupRule {
    std::string strSection;         // "Del_Registry_<n>"
    std::string strRootKey;         // "Del_RootKey"
    std::string strStartKey;        // "Del_StartKey"
    std::string strCheckParentKey;  // "Del_CheckParentKey"
    std::string strCheckSubKey;     // "Del_CheckSubKey"
    std::string strCheckItem;       // "Del_CheckItem"
    std::string strCheckValue;      // "Del_CheckValue"
    std::int32_t nDoubleCheck = 0;  // "Del_DoubleCheck", default 1
    std::int32_t nType = 0;         // "Del_Type", default 1
    std::int32_t nItemNum = 0;      // "Del_ItemNum", default 0, at most kMaxValuesPerRule
};

// Told of each rule as the engine loaded it, before the rule runs: how
// lumbrix-check sees the rules of a file. Lumbrix itself has none.
class RuleObserver {
public:
    virtual ~RuleObserver() = default;
    virtual void RuleLoaded(const CleanupRule& rule) = 0;
};

class CRegCleaner {
public:
    // Every read of the file and every registry call of the run goes through
    // a bound of `callLimit` calls (see cleanup_bound.h). `observer`, when
    // given, is told of every rule CleanRegistry loads.
    CRegCleaner(Registry& registry, ProfileReader& profile, std::uint32_t callLimit = kMaxCleanupCalls,
                RuleObserver* observer = nullptr);
    CRegCleaner(const CRegCleaner&) = delete;
    CRegCleaner& operator=(const CRegCleaner&) = delete;

    // Runs rules 0 .. Del_RegNum - 1 of the file at `configPath`, in order;
    // a count above kMaxRules is taken as kMaxRules. Once the run's calls
    // reach the bound, nothing more is deleted and it returns.
    void CleanRegistry(const std::string& configPath);

    // The calls made so far, and whether the bound stopped the run.
    const CallBound& Bound() const { return m_bound; }

    // Reads section Del_Registry_<n> into the current rule; every field is
    // written, so nothing carries over from the previous rule.
    void LoadRule(const std::string& configPath, std::int32_t n);
    const CleanupRule& CurrentRule() const { return m_rule; }

    // Exact, case-sensitive lookup in the root-key table; HKEY_LOCAL_MACHINE
    // for any other name.
    static RegistryRoot RootKeyFromName(const std::string& name);

    // True when the value `valueName` of `key` (or of the key at `subKeyPath`
    // below it) holds exactly the text `expected`: the data up to its first
    // zero byte, never beyond the length read. Data over 256 bytes never
    // matches. `key` stays open; a key opened here is closed before return.
    bool ValueMatches(RegKey key, const std::string& subKeyPath, const std::string& valueName,
                      const std::string& expected);

private:
    // Whether a rule with a named parent key checks a value before acting.
    enum class Check { None, ValueMustMatch };

    // The current rule on its named parent key (the start key itself when the
    // parent path is empty, which only an unchecked rule has).
    void CleanNamedParent(const std::string& rootKeyName, Check check);
    // The current rule, checked, on every direct subkey of the start key.
    void CleanCheckedSubkeys(const std::string& rootKeyName);

    // Carries out the rule's delete type on the open parent key, which is
    // closed on return. `parentName` is its path below `start`. True only
    // when delete type 3 removed the parent key.
    bool ActOnParent(ScopedKey& parent, RegKey start, const std::string& parentName);

    // Deletes the values named Del_Item0 .. Del_Item<nItemNum - 1> of the
    // current rule's section from `key` (or from the key at `subKeyPath`).
    void DeleteItems(RegKey key, const std::string& subKeyPath);

    CallBound m_bound;
    BoundedRegistry m_registry;
    BoundedProfile m_profile;
    std::string m_strConfigPath;  // the file CleanRegistry was given; Del_Item reads go there
    CleanupRule m_rule;
    RuleObserver* m_observer;
};

}  // namespace lumbrix
