// The registry clean-up engine against an in-memory registry: rules in, the
// registry before and after compared, and the handle ledger checked on every
// row (every key opened is closed once, roots are never closed, no key is open
// when a rule is loaded).
#include "lumbrix/core/reg_cleaner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/registry_root.h"
#include "fake_profile.h"
#include "fake_registry.h"

#ifdef _WIN32
#include "common/win32/registry_root_win32.h"
#endif

namespace lumbrix_test {
namespace {

using lumbrix::CRegCleaner;
using lumbrix::RegistryRoot;

// Just the name under which the fake profile keeps its text. SetFile and CleanRegistry have to be
// given the same one, or the rules are not found.
const char* const kConfig = "C:\\setup\\Lumbrix.dat";

// Passes every read through, and notes whether a registry key was open at the
// moment a rule started loading (its first read is Del_RootKey).
class LedgerCheckingProfile : public lumbrix::ProfileReader {
public:
    LedgerCheckingProfile(FakeProfile& profile, const FakeRegistry& registry)
        : m_profile(profile), m_registry(registry) {}
    std::string GetString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultText, std::size_t bufferSize) override {
        if (key == "Del_RootKey" && m_registry.OpenHandleCount() != 0) ++keysOpenAtRuleStart;
        return m_profile.GetString(file, section, key, defaultText, bufferSize);
    }
    std::int32_t GetInt(const std::string& file, const std::string& section, const std::string& key,
                        std::int32_t defaultValue) override {
        return m_profile.GetInt(file, section, key, defaultValue);
    }
    std::uint64_t FileBytes(const std::string& file) override { return m_profile.FileBytes(file); }
    int keysOpenAtRuleStart = 0;

private:
    FakeProfile& m_profile;
    const FakeRegistry& m_registry;
};

// The size is passed so that zero bytes inside the data are kept: the 8 bytes of "yes\0junk" would
// shrink to 3 if built from the plain literal.
std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

// The registry most rows run against.
void BuildStandardTree(FakeRegistry& reg) {
    // The rows depend on small differences between these keys. A changed or added value can alter
    // what several rows expect, above all those that walk the subkeys of Software\Lbx.
    const auto cu = RegistryRoot::CurrentUser;
    // An empty name sets the unnamed value. App3 has none, which lets the rows tell a missing
    // unnamed value from an empty one, such as that of Settings below.
    reg.SetString(cu, "Software\\Lbx\\App1", "", "app one");
    reg.SetString(cu, "Software\\Lbx\\App1", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\App1", "Keep", "keep");
    reg.SetString(cu, "Software\\Lbx\\App1", "Drop1", "d1");
    reg.SetString(cu, "Software\\Lbx\\App1", "Drop2", "d2");
    reg.SetString(cu, "Software\\Lbx\\App1\\Settings", "", "");
    reg.SetString(cu, "Software\\Lbx\\App1\\Settings", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\App1\\Settings", "Drop1", "s1");
    // Gives Settings a subkey. Settings cannot be deleted while Deep is there, nor App1 while
    // Settings is there.
    reg.AddKey(cu, "Software\\Lbx\\App1\\Settings\\Deep");
    // App2 holds the upper-case text in the key and "no" in its sub key, so the result of a row
    // shows which of the two the check read and whether letter case counted.
    reg.SetString(cu, "Software\\Lbx\\App2", "Marker", "YES");
    reg.SetString(cu, "Software\\Lbx\\App2", "Drop1", "x");
    reg.SetString(cu, "Software\\Lbx\\App2\\Settings", "Marker", "no");
    reg.SetString(cu, "Software\\Lbx\\App3", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\App3", "Drop1", "3");
    // "yes", a zero byte, then data up to 300 bytes: too long for the buffer.
    reg.SetValue(cu, "Software\\Lbx\\App4", "Marker",
                 std::string("yes") + std::string(1, '\0') + std::string(296, 'p'));
    reg.SetValue(cu, "Software\\Lbx\\App5", "Marker", Bytes("yes", 3));  // no zero byte
    reg.SetValue(cu, "Software\\Lbx\\App6", "Marker", Bytes("yes\0junk", 8));
    reg.SetValue(cu, "Software\\Lbx\\App7", "Marker",
                 std::string(255, 'a') + std::string(1, '\0'));  // 256 bytes
    // A, B and C pass one after another; a walk that moved on after a deletion would leave B
    // behind. D fails the check, E passes but has a child, and F shows that the walk goes on after
    // both.
    reg.SetString(cu, "Software\\Lbx\\Walk\\A", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\Walk\\B", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\Walk\\C", "Marker", "yes");
    reg.SetString(cu, "Software\\Lbx\\Walk\\D", "Marker", "no");
    reg.SetString(cu, "Software\\Lbx\\Walk\\E", "Marker", "yes");
    reg.AddKey(cu, "Software\\Lbx\\Walk\\E\\Child");
    reg.SetString(cu, "Software\\Lbx\\Walk\\F", "Marker", "yes");

    const auto lm = RegistryRoot::LocalMachine;
    // The same path as under the current user, with other data in Drop1. A rule that goes to the
    // wrong root deletes from the wrong App1 and its row fails.
    reg.SetString(lm, "Software\\Lbx\\App1", "Marker", "yes");
    reg.SetString(lm, "Software\\Lbx\\App1", "Drop1", "m1");
    // A key directly below the root whose unnamed value is empty. A rule read from a missing
    // section walks the subkeys of the local machine root and compares their unnamed values with
    // the empty text, so Empties passes. It loses nothing because the item count is 0 by default.
    reg.SetString(lm, "Empties", "", "");
    reg.SetString(lm, "Empties", "Drop1", "e1");
}

// The lines of `before` that `removed` names: a value line "KEY @name", or a
// key with all its values and subkeys.
std::set<std::string> Expand(const std::set<std::string>& before, const std::vector<std::string>& removed) {
    std::set<std::string> lines;
    // The result holds whole snapshot lines, data included, so it can be compared with the lines
    // that went. An entry that matches no line adds nothing.
    for (const std::string& entry : removed) {
        for (const std::string& line : before) {
            const std::string bare = line.substr(0, line.find('='));
            const bool isValue = entry.find(" @") != std::string::npos;
            // A value entry must match exactly, in the letter case of the registry: "@Drop1" even
            // where the rule says DROP1. A key entry also takes what lies below it, and the added
            // backslash or " @" keeps App1 from matching a key such as App10. Calling rfind with
            // position 0 tests for a prefix.
            if (isValue ? bare == entry
                        : (bare == entry || bare.rfind(entry + "\\", 0) == 0 ||
                           bare.rfind(entry + " @", 0) == 0)) {
                lines.insert(line);
            }
        }
    }
    return lines;
}

// One test case: the registry is built anew, the rules in ini run, and removed lists the whole
// difference. An empty list means that nothing may change. The line number goes into the trace, so
// a failure leads back to its row.
struct Row {
    int line;
    const char* what;
    std::string ini;
    std::vector<std::string> removed;  // "HKCU\path" (key and its subtree) or "HKCU\path @value"
};

const std::string kRule0 = "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\n";
// Leaves Del_DoubleCheck out. A rule without it is checked, as the default is 1.
const std::string kLbx = "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\n";

// Rows join a prefix with the few keys that matter to them and leave the rest to their defaults:
// type 1, item count 0, empty names. With Del_Type left out a row deletes values; with Del_ItemNum
// left out as well it deletes nothing.
std::vector<Row> Rows() {
    // Parent App1, type 1 and two items appended to this text mean: no check, open
    // Software\Lbx\App1, delete Drop1 and Drop2 there. Item indexes run from 0 to Del_ItemNum - 1.
    // A missing one counts as an empty name, so Del_ItemNum=2 with Del_Item0 alone deletes the
    // unnamed value too.
    const std::string u = kRule0 + kLbx + "Del_DoubleCheck=0\n";  // unchecked, start Software\Lbx
    // What these rules act on depends on the parent key. With Del_CheckParentKey=App1 the check is
    // made for that key alone; without a parent each subkey of Software\Lbx is checked by itself.
    // For Marker = yes and the item Drop1 that takes Drop1 from App1 and App3; App5 and App6 pass
    // too but have no Drop1, and App2 fails on its upper-case text.
    const std::string c = kRule0 + kLbx;                          // checked (the default)
    const std::string app1 = "HKCU\\Software\\Lbx\\App1";
    // Several rows differ from a neighbour in one point that turns the result round. App5 holds
    // the three bytes "yes" without a zero byte: the check value "yes" deletes the key and "ye"
    // leaves it. In a row with two rules the second sees what the first left: once rule 0 has
    // deleted Settings\Deep, rule 1 can delete Settings, and the one entry for Settings covers
    // Deep as well.
    return {
        // No clean-up at all.
        {__LINE__, "no Del_Registry section", "[Program Group]\nName=x\n", {}},
        {__LINE__, "Del_RegNum 0", "[Del_Registry]\nDel_RegNum=0\n[Del_Registry_0]\n" + kLbx, {}},
        {__LINE__, "Del_RegNum negative", "[Del_Registry]\nDel_RegNum=-1\n[Del_Registry_0]\n" + kLbx, {}},
        {__LINE__,
         "Del_RegNum not a number",
         "[Del_Registry]\nDel_RegNum=two\n[Del_Registry_0]\n" + kLbx,
         {}},

        // Unchecked mode.
        {__LINE__,
         "unchecked type 1 deletes the listed values of the parent key",
         u + "Del_CheckParentKey=App1\nDel_Type=1\nDel_ItemNum=2\nDel_Item0=Drop1\nDel_Item1=Drop2\n",
         {app1 + " @Drop1", app1 + " @Drop2"}},
        {__LINE__,
         "unchecked type 1: value names match without regard to case",
         u + "Del_CheckParentKey=app1\nDel_ItemNum=1\nDel_Item0=DROP1\n",
         {app1 + " @Drop1"}},
        {__LINE__,
         "unchecked type 1 acts on the sub key; a missing Del_Item1 names the unnamed value",
         u + "Del_CheckParentKey=App1\nDel_CheckSubKey=Settings\nDel_ItemNum=2\nDel_Item0=Drop1\n",
         {app1 + "\\Settings @Drop1", app1 + "\\Settings @"}},
        {__LINE__,
         "unchecked type 1: an empty Del_Item0 names the unnamed value",
         u + "Del_CheckParentKey=App1\nDel_ItemNum=1\nDel_Item0=\n",
         {app1 + " @"}},
        {__LINE__,
         "unchecked type 1 with Del_ItemNum 0 deletes nothing",
         u + "Del_CheckParentKey=App1\nDel_ItemNum=0\nDel_Item0=Drop1\n",
         {}},
        {__LINE__,
         "unchecked type 1 with a missing sub key deletes nothing",
         u + "Del_CheckParentKey=App1\nDel_CheckSubKey=Nope\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {}},
        {__LINE__,
         "unchecked mode ignores Del_CheckItem and Del_CheckValue",
         u + "Del_CheckParentKey=App1\nDel_CheckItem=Marker\nDel_CheckValue=no such "
             "text\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + " @Drop1"}},
        {__LINE__,
         "unchecked type 2 deletes the sub key",
         u + "Del_CheckParentKey=App1\nDel_CheckSubKey=Settings\\Deep\nDel_Type=2\n",
         {app1 + "\\Settings\\Deep"}},
        {__LINE__,
         "unchecked type 2: a sub key that has subkeys stays (the platform refuses)",
         u + "Del_CheckParentKey=App1\nDel_CheckSubKey=Settings\nDel_Type=2\n",
         {}},
        {__LINE__,
         "unchecked type 2 with an empty sub key deletes nothing, not the parent key",
         kRule0 + kLbx + "Del_DoubleCheck=0\nDel_CheckParentKey=App3\nDel_Type=2\n",
         {}},
        {__LINE__,
         "unchecked type 3 deletes the parent key",
         u + "Del_CheckParentKey=App3\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App3"}},
        {__LINE__,
         "unchecked type 3: a parent key with subkeys stays (the platform refuses)",
         u + "Del_CheckParentKey=App1\nDel_Type=3\n",
         {}},
        {__LINE__,
         "unchecked type 3 with an empty parent path never deletes the start key",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\App3\nDel_DoubleCheck=0\nDel_"
                  "Type=3\n",
         {}},
        {__LINE__,
         "unchecked type 3 with empty start and parent paths deletes nothing",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_DoubleCheck=0\nDel_Type=3\n",
         {}},
        {__LINE__,
         "unchecked type 1 with an empty parent path acts on the start key itself",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\App1\nDel_DoubleCheck=0\nDel_"
                  "ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + " @Drop1"}},
        {__LINE__,
         "unchecked type 2 with an empty parent path deletes below the start key itself",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\App1\nDel_DoubleCheck=0\nDel_"
                  "Type=2\nDel_CheckSubKey=Settings\\Deep\n",
         {app1 + "\\Settings\\Deep"}},
        {__LINE__,
         "unchecked: an empty parent path never walks the subkeys",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\Walk\nDel_DoubleCheck=0\nDel_"
                  "Type=3\n",
         {}},
        {__LINE__,
         "unchecked: a missing start key ends the rule",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Nope\nDel_DoubleCheck=0\nDel_"
                  "CheckParentKey=App3\nDel_Type=3\n",
         {}},
        {__LINE__,
         "unchecked: a missing parent key ends the rule",
         u + "Del_CheckParentKey=Nope\nDel_Type=3\n",
         {}},
        {__LINE__,
         "unchecked: a start path with a leading backslash does not open",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=\\Software\\Lbx\nDel_DoubleCheck=0\nDel_"
                  "CheckParentKey=App3\nDel_Type=3\n",
         {}},

        // Root-key names.
        {__LINE__,
         "lower-case root name maps to HKEY_LOCAL_MACHINE",
         kRule0 + "Del_RootKey=hkey_current_user\nDel_StartKey=Software\\Lbx\nDel_DoubleCheck=0\nDel_"
                  "CheckParentKey=App1\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {"HKLM\\Software\\Lbx\\App1 @Drop1"}},
        {__LINE__,
         "HKEY_LOCAL_MACHINE maps to HKEY_LOCAL_MACHINE",
         kRule0 + "Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=Software\\Lbx\nDel_DoubleCheck=0\nDel_"
                  "CheckParentKey=App1\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {"HKLM\\Software\\Lbx\\App1 @Drop1"}},
        {__LINE__,
         "empty root name maps to HKEY_LOCAL_MACHINE",
         kRule0 + "Del_StartKey=Software\\Lbx\nDel_DoubleCheck=0\nDel_CheckParentKey=App1\nDel_ItemNum="
                  "1\nDel_Item0=Drop1\n",
         {"HKLM\\Software\\Lbx\\App1 @Drop1"}},

        // Checked mode with a named parent key.
        {__LINE__,
         "checked parent: matching value, type 1",
         c + "Del_CheckParentKey=App1\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_ItemNum=1\nDel_Item0="
             "Drop1\n",
         {app1 + " @Drop1"}},
        {__LINE__,
         "checked parent: Del_DoubleCheck 2 is checked mode too",
         c + "Del_DoubleCheck=2\nDel_CheckParentKey=App1\nDel_CheckItem=Marker\nDel_CheckValue=no\nDel_"
             "ItemNum=1\nDel_Item0=Drop1\n",
         {}},
        {__LINE__,
         "checked parent: the check value differs only in case",
         c + "Del_CheckParentKey=App2\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_ItemNum=1\nDel_Item0="
             "Drop1\n",
         {}},
        {__LINE__,
         "checked parent: the check reads the sub key, type 1 deletes there",
         c + "Del_CheckParentKey=App1\nDel_CheckSubKey=Settings\nDel_CheckItem=Marker\nDel_CheckValue="
             "yes\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + "\\Settings @Drop1"}},
        {__LINE__,
         "checked parent: empty Del_CheckItem compares the unnamed value",
         c + "Del_CheckParentKey=App1\nDel_CheckValue=app one\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + " @Drop1"}},
        {__LINE__,
         "checked parent: empty check value passes on an empty unnamed value",
         c + "Del_CheckParentKey=App1\nDel_CheckSubKey=Settings\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + "\\Settings @Drop1"}},
        {__LINE__,
         "checked parent: empty check value fails when there is no unnamed value",
         c + "Del_CheckParentKey=App3\nDel_Type=3\n",
         {}},
        {__LINE__,
         "checked parent: a missing check value fails",
         c + "Del_CheckParentKey=App3\nDel_CheckItem=Nope\nDel_Type=3\n",
         {}},
        {__LINE__,
         "checked parent: a missing check sub key fails",
         c + "Del_CheckParentKey=App1\nDel_CheckSubKey=Nope\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_"
             "ItemNum=1\nDel_Item0=Drop1\n",
         {}},
        {__LINE__,
         "checked parent: data over 256 bytes never passes",
         c + "Del_CheckParentKey=App4\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n",
         {}},
        {__LINE__,
         "checked parent: data without a zero byte compares by its length",
         c + "Del_CheckParentKey=App5\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App5"}},
        {__LINE__,
         "checked parent: data without a zero byte is not a prefix match",
         c + "Del_CheckParentKey=App5\nDel_CheckItem=Marker\nDel_CheckValue=ye\nDel_Type=3\n",
         {}},
        {__LINE__,
         "checked parent: the text ends at the first zero byte",
         c + "Del_CheckParentKey=App6\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App6"}},
        {__LINE__,
         "checked parent: 256 bytes of data fit the buffer",
         c + "Del_CheckParentKey=App7\nDel_CheckItem=Marker\nDel_CheckValue=" + std::string(255, 'a') +
             "\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App7"}},
        {__LINE__,
         "checked parent: a check value over 255 characters is cut to 255 when read",
         c + "Del_CheckParentKey=App7\nDel_CheckItem=Marker\nDel_CheckValue=" + std::string(300, 'a') +
             "\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App7"}},
        {__LINE__,
         "checked parent: the check reads the sub key, not the parent key",
         c + "Del_CheckParentKey=App2\nDel_CheckItem=Marker\nDel_CheckValue=YES\nDel_CheckSubKey="
             "Settings\nDel_Type=2\n",
         {}},  // the check reads App2\Settings (Marker "no"), so it fails
        {__LINE__,
         "checked parent: type 2 deletes the checked sub key",
         c + "Del_CheckParentKey=App2\nDel_CheckItem=Marker\nDel_CheckValue=no\nDel_CheckSubKey="
             "Settings\nDel_Type=2\n",
         {"HKCU\\Software\\Lbx\\App2\\Settings"}},
        {__LINE__,
         "checked parent: type 0 checks and deletes nothing",
         c + "Del_CheckParentKey=App3\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=0\n",
         {}},
        {__LINE__,
         "checked parent: type 4 checks and deletes nothing",
         c + "Del_CheckParentKey=App3\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=4\n",
         {}},
        {__LINE__,
         "checked parent: type 1 with Del_ItemNum 0 deletes nothing after a passing check",
         c + "Del_CheckParentKey=App1\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Item0=Drop1\n",
         {}},

        // Checked mode over the subkeys of the start key.
        {__LINE__,
         "walk, type 3: three neighbours deleted, none passed over; one with a subkey stays",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\Walk\nDel_CheckItem="
                  "Marker\nDel_CheckValue=yes\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\Walk\\A", "HKCU\\Software\\Lbx\\Walk\\B", "HKCU\\Software\\Lbx\\Walk\\C",
          "HKCU\\Software\\Lbx\\Walk\\F"}},
        {__LINE__,
         "walk, type 1: each passing subkey loses its values",
         c + "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_ItemNum=1\nDel_Item0=Drop1\n",
         {app1 + " @Drop1", "HKCU\\Software\\Lbx\\App3 @Drop1"}},
        {__LINE__,
         "walk, type 2: the check and the deletion both on the sub key",
         c + "Del_CheckSubKey=Settings\nDel_CheckItem=Marker\nDel_CheckValue=no\nDel_Type=2\n",
         {"HKCU\\Software\\Lbx\\App2\\Settings"}},
        {__LINE__,
         "walk, type 2 with an empty sub key deletes nothing",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\Walk\nDel_CheckItem="
                  "Marker\nDel_CheckValue=yes\nDel_Type=2\n",
         {}},
        {__LINE__,
         "walk, type 4 deletes nothing",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\Walk\nDel_CheckItem="
                  "Marker\nDel_CheckValue=yes\nDel_Type=4\n",
         {}},
        {__LINE__,
         "walk: a missing start key ends the rule",
         kRule0 + "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Nope\nDel_Type=3\n",
         {}},
        {__LINE__,
         "a missing rule section: defaults walk HKEY_LOCAL_MACHINE and delete nothing",
         "[Del_Registry]\nDel_RegNum=1\n",
         {}},

        // Several rules.
        {__LINE__,
         "Del_RegNum 2 runs rules 0 and 1 and ignores rule 2",
         "[Del_Registry]\nDel_RegNum=2\n"
         "[Del_Registry_0]\n" +
             kLbx +
             "Del_DoubleCheck=0\nDel_CheckParentKey=App3\nDel_Type=3\n"
             "[Del_Registry_1]\n" +
             kLbx +
             "Del_DoubleCheck=0\nDel_CheckParentKey=App5\nDel_Type=3\n"
             "[Del_Registry_2]\n" +
             kLbx + "Del_DoubleCheck=0\nDel_CheckParentKey=App6\nDel_Type=3\n",
         {"HKCU\\Software\\Lbx\\App3", "HKCU\\Software\\Lbx\\App5"}},
        {__LINE__,
         "a later rule whose start key an earlier rule removed changes nothing",
         "[Del_Registry]\nDel_RegNum=2\n"
         "[Del_Registry_0]\n" +
             kLbx +
             "Del_DoubleCheck=0\nDel_CheckParentKey=App3\nDel_Type=3\n"
             "[Del_Registry_1]\nDel_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Lbx\\App3\nDel_"
             "DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=Marker\n",
         {"HKCU\\Software\\Lbx\\App3"}},
        {__LINE__,
         "a later rule sees the subkey an earlier rule removed: the parent key can go now",
         "[Del_Registry]\nDel_RegNum=2\n"
         "[Del_Registry_0]\n" +
             kLbx +
             "Del_DoubleCheck=0\nDel_CheckParentKey=App1\nDel_CheckSubKey=Settings\\Deep\nDel_Type=2\n"
             "[Del_Registry_1]\n" +
             kLbx + "Del_DoubleCheck=0\nDel_CheckParentKey=App1\\Settings\nDel_Type=3\n",
         {app1 + "\\Settings"}},
        {__LINE__,
         "nothing of rule 0 carries over into a rule 1 without a section",
         "[Del_Registry]\nDel_RegNum=2\n"
         "[Del_Registry_0]\n" +
             kLbx +
             "Del_CheckParentKey=App1\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_ItemNum=1\nDel_Item0="
             "Drop2\n",
         {app1 + " @Drop2"}},
    };
}

TEST(RegCleanerRules, RegistryBeforeAndAfter) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(testing::Message() << "row at line " << row.line << ": " << row.what);
        FakeRegistry reg;
        BuildStandardTree(reg);
        reg.SetCallBudget(100000);  // a walk that never ends fails the row
        FakeProfile files;
        files.SetFile(kConfig, row.ini);
        LedgerCheckingProfile profile(files, reg);
        // Taken after the tree is built and before the cleaner exists, so the difference is due to
        // the cleaner alone.
        const std::set<std::string> before = reg.Snapshot();

        CRegCleaner cleaner(reg, profile);
        cleaner.CleanRegistry(kConfig);

        const std::set<std::string> after = reg.Snapshot();
        std::set<std::string> gone;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::inserter(gone, gone.end()));
        // A snapshot line carries the data of its value. Changed data would make a line that was
        // not there before, so this catches changes as well as additions.
        EXPECT_TRUE(std::includes(before.begin(), before.end(), after.begin(), after.end()))
            << "the engine never adds or changes anything";
        // Equality works both ways: a listed key that stayed fails the row, and so does an
        // unlisted one that went.
        EXPECT_EQ(gone, Expand(before, row.removed));
        EXPECT_EQ(reg.OpenCount(), reg.CloseCount());
        EXPECT_EQ(reg.OpenHandleCount(), 0u);
        EXPECT_EQ(reg.Misuse(), std::vector<std::string>{});
        // The count of open keys after the run says nothing about the time between two rules; this
        // one covers it.
        EXPECT_EQ(profile.keysOpenAtRuleStart, 0);
    }
}

TEST(RegCleanerRules, NoRuleCountMeansNoRegistryAccess) {
    // A missing file, a missing Del_RegNum, 0 and a negative count all have to end the run after
    // one profile read. Two of the texts carry a rule section, so a run that went on would have
    // something to load and would show in the reads.
    const char* const files[] = {
        nullptr,  // no configuration file at all
        "[Del_Registry]\n",
        "[Del_Registry]\nDel_RegNum=0\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n",
        "[Del_Registry]\nDel_RegNum=-3\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n",
    };
    for (const char* ini : files) {
        // A null pointer cannot be streamed as text, so the case without a file gets a label.
        SCOPED_TRACE(ini != nullptr ? ini : "(no file)");
        FakeRegistry reg;
        BuildStandardTree(reg);
        FakeProfile profile;
        if (ini != nullptr) profile.SetFile(kConfig, ini);
        CRegCleaner cleaner(reg, profile);
        cleaner.CleanRegistry(kConfig);
        // BuildStandardTree has already run, so this also depends on the fake leaving its set-up
        // functions out of the count.
        EXPECT_EQ(reg.CallCount(), 0);
        EXPECT_EQ(profile.Reads(),
                  std::vector<std::string>{std::string(kConfig) + "|Del_Registry|Del_RegNum"});
    }
}

TEST(RegCleanerRules, ReadsEveryKeyOfEachRuleFromTheGivenFileInOrder) {
    FakeRegistry reg;
    FakeProfile profile;
    // Neither rule 0 nor rule 1 has a section, yet each is read in full and gets its defaults.
    // Del_Registry_2 exists but lies beyond the count of 2 and must not be read.
    profile.SetFile("a.dat", "[Del_Registry]\nDel_RegNum=2\n[Del_Registry_2]\nDel_Type=3\n");
    CRegCleaner cleaner(reg, profile);
    cleaner.CleanRegistry("a.dat");

    // One read for the count and nine for each of two rules make 19. No Del_Item read is among
    // them: both rules have the default item count 0, and the registry is empty, so there is no
    // key to act on.
    std::vector<std::string> expected = {"a.dat|Del_Registry|Del_RegNum"};
    for (const char* section : {"Del_Registry_0", "Del_Registry_1"}) {
        for (const char* key :
             {"Del_RootKey", "Del_StartKey", "Del_CheckParentKey", "Del_CheckSubKey", "Del_CheckItem",
              "Del_CheckValue", "Del_DoubleCheck", "Del_Type", "Del_ItemNum"}) {
            expected.push_back(std::string("a.dat|") + section + "|" + key);
        }
    }
    EXPECT_EQ(profile.Reads(), expected);
}

// Item names are not part of the loaded rule. The delete action reads them from the file when it
// runs, so a rule whose check passes for four keys reads them four times.
TEST(RegCleanerRules, DelItemsAreReadWhenTheActionRunsForEachParentKey) {
    FakeRegistry reg;
    BuildStandardTree(reg);
    FakeProfile profile;
    profile.SetFile(
        kConfig,
        kRule0 + kLbx + "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_ItemNum=2\nDel_Item0=Drop1\n");
    CRegCleaner cleaner(reg, profile);
    cleaner.CleanRegistry(kConfig);

    // App1, App3, App5 and App6 pass the check: each action reads both names again.
    std::vector<std::string> itemReads;
    for (const std::string& read : profile.Reads()) {
        // The bar in "|Del_Item" keeps Del_CheckItem out; Del_ItemNum begins with the same letters
        // and has to be excluded by itself.
        if (read.find("|Del_Item") != std::string::npos && read.find("Del_ItemNum") == std::string::npos)
            itemReads.push_back(read);
    }
    const std::string prefix = std::string(kConfig) + "|Del_Registry_0|";
    std::vector<std::string> expected;
    // App2 fails on case, App4 on length, App7 on its text and Walk for want of a Marker, which
    // leaves four parents and eight reads. Del_Item1 is not in the file but is read all the same,
    // because the count is 2.
    for (int parent = 0; parent < 4; ++parent) {
        expected.push_back(prefix + "Del_Item0");
        expected.push_back(prefix + "Del_Item1");
    }
    EXPECT_EQ(itemReads, expected);
}

TEST(RegCleanerLoadRule, FillsEveryFieldAndMissingKeysReadAsDefaults) {
    FakeRegistry reg;
    FakeProfile profile;
    // Each value differs from its default, so a field that was not filled shows up, and so does
    // one that keeps its old value in the second load.
    profile.SetFile("c.dat",
                    "[Del_Registry_7]\nDel_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\n"
                    "Del_CheckSubKey=B\nDel_CheckItem=I\nDel_CheckValue=V\nDel_DoubleCheck=0\nDel_Type=3\n"
                    "Del_ItemNum=5\n");
    CRegCleaner cleaner(reg, profile);
    // Taken once, before the first load, and read after both. The test needs CurrentRule to refer
    // to the rule that LoadRule fills in place; a copy would not follow the loads.
    const lumbrix::CleanupRule& rule = cleaner.CurrentRule();
    cleaner.LoadRule("c.dat", 7);
    EXPECT_EQ(rule.strSection, "Del_Registry_7");
    EXPECT_EQ(rule.strRootKey, "HKEY_USERS");
    EXPECT_EQ(rule.strStartKey, "S");
    EXPECT_EQ(rule.strCheckParentKey, "P");
    EXPECT_EQ(rule.strCheckSubKey, "B");
    EXPECT_EQ(rule.strCheckItem, "I");
    EXPECT_EQ(rule.strCheckValue, "V");
    EXPECT_EQ(rule.nDoubleCheck, 0);
    EXPECT_EQ(rule.nType, 3);
    EXPECT_EQ(rule.nItemNum, 5);

    // The section name is still set from the number, and the other fields must return to their
    // defaults. If an item count of 1 stayed behind, a rule without a section would delete the
    // unnamed value of the keys that pass.
    cleaner.LoadRule("c.dat", 12);  // no such section
    EXPECT_EQ(rule.strSection, "Del_Registry_12");
    for (const std::string* text : {&rule.strRootKey, &rule.strStartKey, &rule.strCheckParentKey,
                                    &rule.strCheckSubKey, &rule.strCheckItem, &rule.strCheckValue}) {
        EXPECT_EQ(*text, "");
    }
    EXPECT_EQ(rule.nDoubleCheck, 1);
    EXPECT_EQ(rule.nType, 1);
    EXPECT_EQ(rule.nItemNum, 0);
    EXPECT_EQ(reg.CallCount(), 0);
}

// The name is compared in full and with case. Other letter case, a trailing space, a short form
// and the empty text all give the local machine root, so a misspelt root name does not disable a
// rule: it acts on that root.
TEST(RegCleanerRootKeys, ExactNamesOnlyElseLocalMachine) {
    const struct {
        const char* name;
        lumbrix::RegistryRoot key;
    } rows[] = {
        {"HKEY_CLASSES_ROOT", lumbrix::RegistryRoot::ClassesRoot},
        {"HKEY_CURRENT_USER", lumbrix::RegistryRoot::CurrentUser},
        {"HKEY_USERS", lumbrix::RegistryRoot::Users},
        {"HKEY_CURRENT_CONFIG", lumbrix::RegistryRoot::CurrentConfig},
        {"HKEY_DYN_DATA", lumbrix::RegistryRoot::DynData},
        {"HKEY_LOCAL_MACHINE", lumbrix::RegistryRoot::LocalMachine},
        {"hkey_current_user", lumbrix::RegistryRoot::LocalMachine},
        {"HKEY_Current_User", lumbrix::RegistryRoot::LocalMachine},
        {"HKEY_CURRENT_USER ", lumbrix::RegistryRoot::LocalMachine},
        {"HKCU", lumbrix::RegistryRoot::LocalMachine},
        {"", lumbrix::RegistryRoot::LocalMachine},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CRegCleaner::RootKeyFromName(row.name), row.key);
    }
}

// The core names roots; the one Win32 mapping gives the platform's handle
// values, 32-bit values sign-extended to the pointer width. Each name goes to
// its own root and back.
TEST(RegCleanerRootKeys, HandleValuesAreThePlatformsSignExtendedOnes) {
    // Goes from root to name and back, so a name changed on one side alone, in RegistryRootName or
    // in RootKeyFromName, is caught.
    for (const RegistryRoot root :
         {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine,
          RegistryRoot::Users, RegistryRoot::CurrentConfig, RegistryRoot::DynData}) {
        const std::string name = common::RegistryRootName(root);
        EXPECT_EQ(name.rfind("HKEY_", 0), 0u) << name;
        EXPECT_EQ(CRegCleaner::RootKeyFromName(name), root) << name;
    }
#ifdef _WIN32
    // HKEY is a pointer type, so the handle goes through a signed integer of pointer width. The
    // casts to 32 bits below look at the low half and hold on 32-bit and 64-bit builds alike.
    const auto value = [](RegistryRoot root) {
        return reinterpret_cast<std::intptr_t>(common::win32::RootHkey(root));
    };
    EXPECT_EQ(static_cast<std::uint32_t>(value(RegistryRoot::ClassesRoot)), 0x80000000u);
    EXPECT_EQ(static_cast<std::uint32_t>(value(RegistryRoot::LocalMachine)), 0x80000002u);
    EXPECT_EQ(static_cast<std::uint32_t>(value(RegistryRoot::DynData)), 0x80000006u);
    // INT32_MIN + 3 is -2147483645, whose low 32 bits are 0x80000003. In a 64-bit build the handle
    // must be that negative number; 0x80000003 with a zero upper half would be positive and fail.
    EXPECT_EQ(value(RegistryRoot::Users), static_cast<std::intptr_t>(INT32_MIN) + 3);
#endif
}

// A start key whose subkeys cannot all be deleted: the walk ends, and every
// subkey is checked exactly once.
TEST(RegCleanerWalk, FailedDeletionsArePassedOverAndTheWalkEnds) {
    FakeRegistry reg;
    // Deletions and refusals alternate here. A position that moves on after a refusal and stays
    // after a deletion meets K0 at 0, K1 at 0, K2 at 1, K3 at 2, K4 at 2 and K5 at 3, and the next
    // read at 3 finds the end.
    for (const char* name : {"K0", "K1", "K2", "K3", "K4", "K5"}) {
        reg.SetString(RegistryRoot::CurrentUser, std::string("Software\\Locked\\") + name, "Marker", "yes");
    }
    reg.DenyDelete(RegistryRoot::CurrentUser, "Software\\Locked\\K1");
    reg.DenyDelete(RegistryRoot::CurrentUser, "Software\\Locked\\K2");
    reg.AddKey(RegistryRoot::CurrentUser, "Software\\Locked\\K4\\Child");
    // Staying in place after a refusal would try the same key for ever; the budget turns that into
    // a failure.
    reg.SetCallBudget(10000);
    FakeProfile profile;
    profile.SetFile(kConfig, kRule0 +
                                 "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Locked\n"
                                 "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n");
    CRegCleaner cleaner(reg, profile);
    cleaner.CleanRegistry(kConfig);

    EXPECT_EQ(reg.Misuse(), std::vector<std::string>{});
    for (const char* name : {"K0", "K3", "K5"}) {
        EXPECT_FALSE(reg.HasKey(RegistryRoot::CurrentUser, std::string("Software\\Locked\\") + name)) << name;
    }
    for (const char* name : {"K1", "K2", "K4"}) {
        EXPECT_TRUE(reg.HasKey(RegistryRoot::CurrentUser, std::string("Software\\Locked\\") + name)) << name;
    }
    // Seven opens in all: the rule has no sub key, so the check reads its value from the subkey
    // already opened and needs no further open.
    EXPECT_EQ(reg.OpenCount(), 1 + 6 * 1);  // the start key, then each subkey once
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// Beyond the reach of a 16-bit index: every one of 66,000 subkeys is visited
// once, those past index 65,535 included, and the walk ends at the last one.
TEST(RegCleanerWalk, MoreThan65536SubkeysAreWalkedToTheEnd) {
    FakeRegistry reg;
    // 65,988 of these keys stay. An index that moves on just past the keys that stay therefore
    // still has to go beyond 65,535; with 16 bits it would wrap to 0 and walk the first keys
    // again.
    const int count = 66000;
    char name[16];
    for (int i = 0; i < count; ++i) {
        // Five digits with leading zeros keep the order of the names as text equal to the order of
        // the numbers. With its zero byte a name takes 7 of the 16 characters.
        std::snprintf(name, sizeof name, "K%05d", i);
        // Only the last ones (and one at the start) pass the check.
        reg.SetString(RegistryRoot::CurrentUser, std::string("Software\\Many\\") + name, "Marker",
                      (i >= 65530 && i < 65540) || i == 65999 || i == 3 ? "yes" : "no");
    }
    reg.SetCallBudget(400000);  // about four calls per subkey; a wrapping walk would never end
    FakeProfile profile;
    profile.SetFile(kConfig, kRule0 +
                                 "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Many\n"
                                 "Del_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n");
    CRegCleaner cleaner(reg, profile);
    cleaner.CleanRegistry(kConfig);

    int left = 0;
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "K%05d", i);
        // Must be the same condition as in the loop that fills the registry: ten keys from 65530
        // to 65539, which lie on both sides of the 16-bit limit, plus 65999 and 3, twelve in all.
        const bool passes = (i >= 65530 && i < 65540) || i == 65999 || i == 3;
        // Equal means wrong: a key that passes and is still there, or one that fails the check and
        // is gone.
        if (reg.HasKey(RegistryRoot::CurrentUser, std::string("Software\\Many\\") + name) == passes) {
            ADD_FAILURE() << name << (passes ? " should be gone" : " should stay");
        }
        left += passes ? 0 : 1;
    }
    EXPECT_EQ(left, count - 12);
    EXPECT_EQ(reg.Misuse(), std::vector<std::string>{});
    // Each subkey opened once, plus the start key; one name read per visit and
    // one that ends the walk.
    EXPECT_EQ(reg.OpenCount(), count + 1);
    EXPECT_EQ(reg.EnumCalls(), count + 1);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

// ValueMatches on its own: the key passed in stays open and is never closed.
TEST(RegCleanerValueMatches, ReadsFromTheKeyOrItsSubKeyAndLeavesTheKeyOpen) {
    FakeRegistry reg;
    reg.SetString(RegistryRoot::CurrentUser, "Software\\V", "Name", "text");
    reg.SetString(RegistryRoot::CurrentUser, "Software\\V\\Sub", "Name", "inner");
    FakeProfile profile;
    CRegCleaner cleaner(reg, profile);
    lumbrix::RegKey key = lumbrix::kNoRegKey;
    ASSERT_TRUE(reg.OpenKey(reg.Root(RegistryRoot::CurrentUser), "Software\\V", key));

    const struct {
        const char* sub;
        const char* name;
        const char* expected;
        bool matches;
    } rows[] = {
        {"", "Name", "text", true},     {"", "name", "text", true},     {"", "Name", "Text", false},
        {"", "Name", "tex", false},     {"", "Name", "texts", false},   {"Sub", "Name", "inner", true},
        {"sub", "Name", "inner", true}, {"Sub", "Name", "text", false}, {"None", "Name", "", false},
        {"", "None", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sub << " " << row.name << " " << row.expected);
        EXPECT_EQ(cleaner.ValueMatches(key, row.sub, row.name, row.expected), row.matches);
        EXPECT_EQ(reg.OpenHandleCount(), 1u);
    }
    reg.CloseKey(key);
    EXPECT_EQ(reg.Misuse(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumbrix_test
