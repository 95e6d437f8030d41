// The dry run's decisions against an in-memory registry: which deletions it
// records, what it then takes as gone, and that the registry itself is never
// changed.
#include "dry_run_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_profile.h"
#include "fake_registry.h"
#include "reg_cleaner.h"

namespace lumbrix_test {
namespace {

using lumbrix::RegistryRoot;
using lumbrix::RegKey;

// The inspector over the in-memory registry's own port.
class FakeInspector : public lumbrix::RegistryInspector {
public:
    explicit FakeInspector(FakeRegistry& registry) : m_registry(registry) {}
    // Existence is judged by a successful read, so size goes in as the full buffer capacity; a
    // value too long for the buffer answers false just as a missing one does.
    bool ValueExists(RegKey key, const std::string& name) override {
        lumbrix::RegValueBuffer buffer{};
        std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        return m_registry.QueryValue(key, name, buffer, size);
    }
    // The list is emptied before the open, so a path that does not exist gives false and no names
    // left over from an earlier call.
    bool SubkeyNames(RegKey key, const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        RegKey target = 0;
        if (!m_registry.OpenKey(key, path, target)) return false;
        std::string name;
        // Walks indices from 0 until EnumKey fails, which is how the end shows. Nothing is deleted
        // during the loop, so no index shifts and no name is skipped.
        for (std::uint32_t i = 0; m_registry.EnumKey(target, i, name); ++i) names.push_back(name);
        // An empty path hands back the caller's own key without a new handle. Closing it here
        // would take the caller's handle away, or be recorded as misuse if the key is a root.
        if (target != key) m_registry.CloseKey(target);
        return true;
    }

private:
    // Held by reference, so the registry must outlive the inspector; both tests declare the
    // registry first.
    FakeRegistry& m_registry;
};

// One step of a dry run, all below HKEY_CURRENT_USER\Software\App.
enum class Op { DeleteValue, DeleteKey, Open };
// The line is stored in each row so that a failure in the shared loop can be traced to the row
// that caused it.
struct Step {
    int line;
    Op op;
    const char* arg;       // value name or path below App
    // Independent of the recorded text: a recorded value deletion answers true, but a recorded key
    // deletion answers false, since the key is in fact still there.
    bool returns;          // what the port call answers
    const char* recorded;  // the deletion it adds, or "" for none
};

// All steps share one dry run and build on each other, so their order matters: a row may expect a
// failure only because an earlier row recorded a deletion.
TEST(DryRunRegistry, RecordsOnlyWhatWouldGoAndTakesItAsGoneAfterwards) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\App", "Name", "x");
    // The empty name is a value in its own right, and its record reads "(unnamed)" so that the
    // line does not end in a bare backslash.
    real.SetString(cu, "Software\\App", "", "unnamed");
    real.AddKey(cu, "Software\\App\\Leaf");
    real.AddKey(cu, "Software\\App\\Parent\\Child1");
    real.AddKey(cu, "Software\\App\\Parent\\Child2");
    real.SetString(cu, "Software\\App\\Parent\\Child2", "V", "y");
    // Taken after the tree is built and before the dry run exists, so any later difference comes
    // from the dry run.
    const auto before = real.Snapshot();

    FakeInspector inspector(real);
    lumbrix::DryRunRegistry dry(real, inspector);
    RegKey app = 0;
    ASSERT_TRUE(dry.OpenKey(dry.Root(cu), "Software\\App", app));

    const std::string base = "HKEY_CURRENT_USER\\Software\\App";
    // Parent shows how recorded deletions add up: it is refused while both children are there,
    // refused again with Child1 gone, and recorded once Child2 is gone too. From then on neither
    // Parent nor a path below it opens.
    const Step steps[] = {
        {__LINE__, Op::DeleteValue, "Name", true, "value HKEY_CURRENT_USER\\Software\\App\\Name"},
        {__LINE__, Op::DeleteValue, "NAME", false, ""},  // gone already, in any case
        {__LINE__, Op::DeleteValue, "Missing", false, ""},
        {__LINE__, Op::DeleteValue, "", true, "value HKEY_CURRENT_USER\\Software\\App\\(unnamed)"},
        {__LINE__, Op::DeleteKey, "Parent", false, ""},  // has subkeys
        {__LINE__, Op::DeleteKey, "Parent\\Child1", false,
         "key HKEY_CURRENT_USER\\Software\\App\\Parent\\Child1"},
        {__LINE__, Op::DeleteKey, "parent\\CHILD1", false, ""},  // gone already
        {__LINE__, Op::Open, "PARENT\\child1", false, ""},
        {__LINE__, Op::Open, "Parent\\Child2", true, ""},
        {__LINE__, Op::DeleteKey, "Parent", false, ""},  // Child2 is left
        {__LINE__, Op::DeleteKey, "Parent\\Child2", false,
         "key HKEY_CURRENT_USER\\Software\\App\\Parent\\Child2"},
        {__LINE__, Op::DeleteKey, "Parent", false, "key HKEY_CURRENT_USER\\Software\\App\\Parent"},
        {__LINE__, Op::Open, "Parent", false, ""},
        {__LINE__, Op::Open, "Parent\\Child2", false, ""},  // below a gone key
        {__LINE__, Op::DeleteKey, "Missing", false, ""},
        {__LINE__, Op::DeleteKey, "Leaf", false, "key HKEY_CURRENT_USER\\Software\\App\\Leaf"},
    };
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        bool answer = false;
        switch (step.op) {
            case Op::DeleteValue:
                answer = dry.DeleteValue(app, step.arg);
                break;
            case Op::DeleteKey:
                answer = dry.DeleteKey(app, step.arg);
                break;
            case Op::Open: {
                RegKey key = 0;
                answer = dry.OpenKey(app, step.arg, key);
                // Each successful open is closed at once; otherwise the handle count checked at
                // the end would not return to zero.
                if (answer) dry.CloseKey(key);
                break;
            }
        }
        EXPECT_EQ(answer, step.returns);
        // The expected list grows with the steps and is compared whole after each one, so an
        // extra, lost or reordered record fails at the step where it appears.
        if (step.recorded[0] != '\0') expected.push_back(step.recorded);
        std::vector<std::string> recorded;
        for (const lumbrix::DryRunDeletion& deletion : dry.Deletions()) recorded.push_back(deletion.what);
        EXPECT_EQ(recorded, expected);
    }
    // An assertion that stops the test, because entries 0 and 5 are read next. The six are two
    // values, then Child1, Child2, Parent and Leaf.
    ASSERT_EQ(dry.Deletions().size(), 6u);
    EXPECT_EQ(dry.Deletions()[0].kind, "value");
    EXPECT_EQ(dry.Deletions()[0].path, base);
    EXPECT_EQ(dry.Deletions()[0].value, "Name");
    EXPECT_EQ(dry.Deletions()[5].kind, "key");
    EXPECT_EQ(dry.Deletions()[5].path, base + "\\Leaf");

    // Has to come before the handle count, which would otherwise still include this key.
    dry.CloseKey(app);
    EXPECT_EQ(real.Snapshot(), before);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
    EXPECT_TRUE(real.Misuse().empty());
}

// The clean-up over the dry run: a checked walk that deletes each passing
// subkey records each one and goes on to the next, the registry unchanged.
TEST(DryRunRegistry, AWalkRecordsEveryPassingSubkeyAndGoesOn) {
    FakeRegistry real;
    const RegistryRoot cu = RegistryRoot::CurrentUser;
    real.SetString(cu, "Software\\W\\A", "Marker", "yes");
    // The one marker that differs from the "yes" asked for in the profile, so B must be missing
    // from the records.
    real.SetString(cu, "Software\\W\\B", "Marker", "no");
    real.SetString(cu, "Software\\W\\C", "Marker", "yes");
    real.SetString(cu, "Software\\W\\D", "Marker", "yes");
    real.AddKey(cu, "Software\\W\\D\\Child");  // cannot go: it has a subkey
    const auto before = real.Snapshot();
    FakeProfile profile;
    // The fake profile finds files by their exact path text, so this must match the path given to
    // CleanRegistry character for character.
    profile.SetFile("C:\\setup\\Lumbrix.dat",
                    "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_CURRENT_USER\n"
                    "Del_StartKey=Software\\W\nDel_CheckItem=Marker\nDel_CheckValue=yes\nDel_Type=3\n");
    FakeInspector inspector(real);
    lumbrix::DryRunRegistry dry(real, inspector);
    lumbrix::CRegCleaner cleaner(dry, profile);
    cleaner.CleanRegistry("C:\\setup\\Lumbrix.dat");

    std::vector<std::string> recorded;
    for (const lumbrix::DryRunDeletion& deletion : dry.Deletions()) recorded.push_back(deletion.what);
    // The order is that of enumeration. B drops out by its marker and D by its subkey, and finding
    // C after A shows that the walk did not stop at the first recorded key.
    EXPECT_EQ(recorded, (std::vector<std::string>{"key HKEY_CURRENT_USER\\Software\\W\\A",
                                                  "key HKEY_CURRENT_USER\\Software\\W\\C"}));
    EXPECT_EQ(real.Snapshot(), before);
    EXPECT_EQ(real.OpenHandleCount(), 0u);
    EXPECT_TRUE(real.Misuse().empty());
}

}  // namespace
}  // namespace lumbrix_test
