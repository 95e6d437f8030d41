// What lumbrix-check finds in a Lumbrix.dat, and what it says the file will
// do: the commands are those Lumbrix's own start-up sends, the rules those its
// engine runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lumbrix/core/code_page.h"
#include "tools/lumbrix_analysis/config_check.h"
#include "tests/unit/lumbrix/fake_profile.h"
#include "tests/unit/lumbrix/fake_registry.h"
#include "tools/lumbrix_analysis/profile_text.h"
#include "lumbrix/core/reg_cleaner.h"
#include "tools/lumbrix_analysis/work_budget.h"

namespace {

// Checks `content` as lumbrix-check does: every look-up in it charged to the
// check's budget, whose spending `spent` receives.
lumbrix_analysis::ConfigReport Check(const std::string& content, const lumbrix::CodePage& codePage,
                                     std::size_t* spent = nullptr) {
    lumbrix_analysis::WorkBudget budget(lumbrix_analysis::kCheckWorkBudget);
    lumbrix_analysis::ProfileText text(content);
    text.ChargeLookupsTo(&budget);
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", text);
    lumbrix_analysis::ConfigReport report =
        lumbrix_analysis::CheckConfig(text, reader, "C:\\app\\Lumbrix.dat", codePage, budget);
    if (spent != nullptr) *spent = budget.Spent();
    return report;
}

lumbrix_analysis::ConfigReport Check(const std::string& content) {
    lumbrix::SingleByteCodePage codePage;
    return Check(content, codePage);
}

std::vector<std::string> FindingLines(const lumbrix_analysis::ConfigReport& report) {
    std::vector<std::string> lines;
    for (const lumbrix_analysis::Finding& f : report.findings)
        lines.push_back(
            std::to_string(f.line) +
            (f.severity == lumbrix_analysis::Severity::Error ? ": error [" : ": warning [") + f.code + "]: " +
            f.text + (f.acceptedAt != 0 ? " (accepted by line " + std::to_string(f.acceptedAt) + ")" : ""));
    return lines;
}

const std::string kGroup = "[Program Group]\nFoldName=Tools\n[FoldItem]\nNumOfFoldItem=1\n0=C:\\a.exe,A\n";

std::string Rule(const std::string& body, const std::string& count = "1") {
    return "[Del_Registry]\nDel_RegNum=" + count + "\n[Del_Registry_0]\n" + body;
}

struct FindingCase {
    int line;
    std::string file;
    std::vector<std::string> findings;
    int exitStatus;
};

TEST(ConfigCheck, FindingsByLineWithTheirSeverity) {
    const std::string longName(239, 'g');
    const FindingCase cases[] = {
        {__LINE__, kGroup, {}, 0},
        {__LINE__, "", {}, 0},
        {__LINE__,
         "[Program Group]\nFoldName=[x]\n[FoldItem]\nNumOfFoldItem=1\n0=a,b\n",
         {"2: error [group-not-sent]: the CreateGroup command is not sent: the group name holds '[' or ']', "
          "which would end "
          "the "
          "command early; no item command is sent either"},
         2},
        {__LINE__,
         "[Program Group]\nFoldName=" + longName + "\n[FoldItem]\nNumOfFoldItem=-1\n",
         {"2: error [group-not-sent]: the CreateGroup command is not sent: the group name would be 256 "
          "characters long, more "
          "than "
          "the 255 a command can hold; no item command is sent either"},
         2},
        {__LINE__,
         "[Program Group]\nFoldName=" + std::string(300, 'g') + "\n[FoldItem]\nNumOfFoldItem=-1\n",
         {"2: warning [value-cut]: FoldName is 300 characters long and is cut to 255",
          "2: error [group-not-sent]: the CreateGroup command is not sent: the group name would be 272 "
          "characters long, more "
          "than "
          "the 255 a command can hold; no item command is sent either"},
         2},
        {__LINE__,
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=3\n0=a,b\n2=c,d\n",
         {"4: warning [item-list-ends]: the item list ends at item 1 (missing or NULL): 2 of the 3 items "
          "NumOfFoldItem "
          "declares are "
          "not made",
          "6: warning [item-never-read]: item 2 is never read: the list ended at item 1"},
         1},
        {__LINE__,
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=2\n0=a,b\n1=NULL\n",
         {"6: warning [item-list-ends]: the item list ends at item 1 (missing or NULL): 1 of the 2 items "
          "NumOfFoldItem "
          "declares are "
          "not made"},
         1},
        {__LINE__,
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=1\n0=" + std::string(300, 'c') + ",n\n",
         {"5: warning [field-cut]: the command line of item 0 is 300 characters long and is cut to 255",
          "5: error [item-not-sent]: the AddItem command of item 0 is not sent: it would be 268 characters "
          "long, more than "
          "the 255 "
          "a command can hold"},
         2},
        {__LINE__,
         Rule("Del_RootKey=hkey_current_user\nDel_StartKey=S\nDel_Type=3\nDel_CheckItem=Owner\nDel_"
              "CheckValue=Acme\n"),
         {"4: error [root-not-exact]: Del_RootKey \"hkey_current_user\" is not a root key name (they are "
          "compared exactly, "
          "upper case): rule 0 runs under HKEY_LOCAL_MACHINE and deletes there"},
         2},
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=S\nDel_Type=3\nDel_CheckItem=Owner\nDel_"
              "CheckValue=Acme\n"),
         {},
         0},
        // Keys below HKEY_LOCAL_MACHINE\Software are elsewhere for the 32-bit Lumbrix on 64-bit Windows;
        // HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE\SYSTEM are the same for every build.
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=SOFTWARE\\Vendor\nDel_CheckParentKey=Old\n"
              "Del_DoubleCheck=0\nDel_Type=3\n"),
         {"5: warning [redirected-32-bit]: rule 0 acts on HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor, which the "
          "32-bit Lumbrix on "
          "64-bit Windows reaches as HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor (the 32-bit "
          "registry view)"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_CheckParentKey=software\\Vendor\nDel_DoubleCheck=0\n"
              "Del_Type=3\n"),
         {"5: warning [redirected-32-bit]: rule 0 acts on HKEY_LOCAL_MACHINE\\software\\Vendor, which the "
          "32-bit Lumbrix on "
          "64-bit Windows reaches as HKEY_LOCAL_MACHINE\\software\\WOW6432Node\\Vendor (the 32-bit "
          "registry view)"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CLASSES_ROOT\nDel_StartKey=CLSID\nDel_CheckItem=Owner\nDel_CheckValue=Acme\n"
              "Del_Type=3\n"),
         {"5: warning [redirected-32-bit]: rule 0 acts on HKEY_CLASSES_ROOT\\CLSID, which the 32-bit Lumbrix "
          "on 64-bit Windows "
          "reaches as HKEY_CLASSES_ROOT\\WOW6432Node\\CLSID (the 32-bit registry view)"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_Local_Machine\nDel_StartKey=Software\\Vendor\nDel_Type=3\nDel_CheckItem="
              "Owner\nDel_CheckValue=Acme\n"),
         {"4: error [root-not-exact]: Del_RootKey \"HKEY_Local_Machine\" is not a root key name (they are "
          "compared exactly, "
          "upper case): rule 0 runs under HKEY_LOCAL_MACHINE and deletes there",
          "5: warning [redirected-32-bit]: rule 0 acts on HKEY_LOCAL_MACHINE\\Software\\Vendor, which the "
          "32-bit Lumbrix on "
          "64-bit Windows reaches as HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Vendor (the 32-bit "
          "registry view)"},
         2},
        // A rule that deletes nothing is moved too, but does nothing there.
        {__LINE__,
         Rule("Del_RootKey=HKCU\nDel_StartKey=S\nDel_Type=0\n"),
         {"4: warning [root-not-exact]: Del_RootKey \"HKCU\" is not a root key name (they are compared "
          "exactly, "
          "upper case): rule 0 runs under HKEY_LOCAL_MACHINE",
          "6: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 0 is none of 1, 2, 3"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Vendor\nDel_Type=3\nDel_CheckItem="
              "Owner\nDel_CheckValue=Acme\n"),
         {},
         0},
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=SYSTEM\\Vendor\nDel_Type=3\nDel_CheckItem="
              "Owner\nDel_CheckValue=Acme\n"),
         {},
         0},
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=Software\\Classes\\.vnd\nDel_Type=3\nDel_"
              "CheckItem=Owner\nDel_CheckValue=Acme\n"),
         {},
         0},
        // A rule that deletes nothing is told so, and nothing more.
        {__LINE__,
         Rule("Del_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=Software\\Vendor\nDel_Type=0\n"),
         {"6: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 0 is none of 1, 2, 3"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_Type=2\n"),
         {"7: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 2 with an empty Del_CheckSubKey"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_Type=0\n"),
         {"6: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 0 is none of 1, 2, 3"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\n"),
         {"3: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 1 with Del_ItemNum 0 names no "
          "value"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_DoubleCheck=0\nDel_Type=3\n"),
         {"7: warning [deletes-nothing]: rule 0 deletes nothing: Del_Type 3 without a parent key would "
          "delete the start key, "
          "which "
          "is never done"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=\\Software\\S\nDel_Type=3\n"),
         {"3: error [path-never-opens]: rule 0 can never apply: the key path "
          "\"HKEY_CURRENT_USER\\\\Software\\S\" starts with a "
          "backslash and never opens"},
         2},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_ItemNum=2\nDel_Item0="
              "a\n"),
         {"7: warning [unnamed-value]: Del_Item1 is missing or empty: rule 0 deletes the unnamed (default) "
          "value there"},
         1},
        // Names missing one after another are one finding, however high the count.
        {__LINE__,
         Rule("Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_ItemNum="
              "5\n"
              "Del_Item0=a\nDel_Item4=b\n"),
         {"8: warning [unnamed-value]: Del_Item1 to Del_Item3 are missing or empty: rule 0 deletes the "
          "unnamed (default) "
          "value "
          "there"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n"
              "Del_CheckItem=Owner\nDel_CheckValue=\"\"\n"),
         {"9: warning [check-unused]: Del_CheckItem is not used: rule 0 has Del_DoubleCheck 0 and deletes "
          "without a check",
          "10: warning [check-unused]: Del_CheckValue is not used: rule 0 has Del_DoubleCheck 0 and deletes "
          "without a "
          "check"},
         1},
        {__LINE__,
         Rule("Del_RootKey=HKEY_USERS\nDel_StartKey=" + std::string(256, 's') +
              "\nDel_CheckValue=" + std::string(300, 'v') + "\nDel_Type=3\n"),
         {"5: warning [value-cut]: Del_StartKey is 256 characters long and is cut to 255",
          "6: error [check-value-cut]: Del_CheckValue is 300 characters long and is cut to 255: the check "
          "never matches the "
          "value "
          "meant"},
         2},
        {__LINE__,
         Rule("Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_ItemNum=3\nDel_Item0=\"\"\nDel_Item1=" +
              std::string(256, 'n') + "\nDel_Item2=x\n"),
         {"3: error [walk-without-check]: rule 0 walks every subkey of HKEY_USERS\\S without Del_CheckItem "
          "or Del_CheckValue: "
          "it acts on each subkey whose unnamed value is an empty text",
          "7: warning [unnamed-value]: Del_Item0 is missing or empty: rule 0 deletes the unnamed (default) "
          "value there",
          "8: warning [value-cut]: Del_Item1 is 256 characters long and is cut to 255"},
         2},
        {__LINE__,
         "[Del_Registry]\nDel_RegNum=4\n[Del_Registry_0]\nDel_RootKey=HKEY_USERS\nDel_Type=3\n",
         {
             "2: warning [rule-without-section]: rules 1 to 3 have no sections: each walks every subkey of "
             "HKEY_LOCAL_MACHINE and "
             "deletes "
             "nothing",
             "3: error [walk-without-check]: rule 0 walks every subkey of HKEY_USERS without Del_CheckItem "
             "or Del_CheckValue: "
             "it acts on each subkey whose unnamed value is an empty text",
         },
         2},
        {__LINE__,
         "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_USERS\nDel_Type=3\n"
         "[Del_Registry_1]\n[del_registry_01]\n",
         {"3: error [walk-without-check]: rule 0 walks every subkey of HKEY_USERS without Del_CheckItem or "
          "Del_CheckValue: "
          "it acts on each subkey whose unnamed value is an empty text",
          "6: warning [rule-never-run]: rule 1 is never run: Del_RegNum is 1",
          "7: warning [rule-leading-zeros]: section del_registry_01 is never read: rule numbers have no "
          "leading zeros"},
         2},
        {__LINE__,
         "[Del_Registry]\nDel_RegNum=2147483647\n",
         {"2: warning [count-over-limit]: Del_RegNum 2147483647 counts as 1000",
          "2: warning [rule-without-section]: rules 0 to 999 have no sections: each walks every subkey of "
          "HKEY_LOCAL_MACHINE and "
          "deletes "
          "nothing",
          "2: warning [bound-reachable]: the clean-up reaches Lumbrix's bound of 300,000 calls (reads of the "
          "file, registry "
          "calls) when the keys walked hold 97 subkeys each (1000 walking rules, 3,000 calls a subkey): "
          "Lumbrix then stops deleting"},
         1},
        {__LINE__,
         "\xEF\xBB\xBF[Program Group]\nFoldName=NULL\n",
         {"1: warning [utf8-bom]: the file starts with a UTF-8 byte-order mark: Wine converts its text, "
          "Windows may "
          "read the "
          "mark as part of the first line; save it in the ANSI code page"},
         1},
    };
    for (const FindingCase& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const lumbrix_analysis::ConfigReport report = Check(c.file);
        EXPECT_EQ(FindingLines(report), c.findings);
        EXPECT_EQ(lumbrix_analysis::ExitStatusOf(report), c.exitStatus);
    }
}

// Each finding as "LINE: SEVERITY [CODE]", with the accepting line when accepted.
std::vector<std::string> FindingCodes(const lumbrix_analysis::ConfigReport& report) {
    std::vector<std::string> codes;
    for (const lumbrix_analysis::Finding& f : report.findings)
        codes.push_back(std::to_string(f.line) +
                        (f.severity == lumbrix_analysis::Severity::Error ? ": error [" : ": warning [") +
                        f.code + "]" +
                        (f.acceptedAt != 0 ? " accepted by " + std::to_string(f.acceptedAt) : ""));
    return codes;
}

// The mistakes packagers make, each reported at the line that holds it, with
// the code and the severity of what Lumbrix does with it, and the words that
// say so.
TEST(ConfigCheck, PackagersMistakesAtTheLineThatHoldsThem) {
    const std::string group = "[Program Group]\nFoldName=Acme\n[FoldItem]\n";
    const std::string walk = "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Acme\n";
    const struct {
        int line;
        std::string file;
        std::vector<std::string> codes;
        const char* words;  // in the text of one of them
    } rows[] = {
        // A misspelt section: its keys are never read, and the section meant is missing.
        {__LINE__,
         "[Program Grup]\nFoldName=Acme\n",
         {"1: error [unknown-section]"},
         "section [Program Grup] is no section Lumbrix reads: its 1 key is never read; it looks like "
         "[Program Group], which the file does not have"},
        // The same beside the right one: only a section too many.
        {__LINE__,
         "[Program Group]\nFoldName=NULL\n[Program Grup]\nFoldName=Acme\n",
         {"3: warning [unknown-section]"},
         "it looks like [Program Group]"},
        {__LINE__,
         "[Vendor]\nVersion=1\n",
         {"1: warning [unknown-section]"},
         "section [Vendor] is no section Lumbrix reads: its 1 key is never read"},
        {__LINE__,
         Rule("Del_RootKey=HKEY_USERS\nDel_Type=0\n") + "[Del_Registy_0]\nDel_Type=3\n",
         {"5: warning [deletes-nothing]", "6: warning [unknown-section]"},
         "section [Del_Registy_0] is no section Lumbrix reads: its 1 key is never read; it looks like "
         "[Del_Registry_0]"},
        // Misspelt keys: the key meant takes its default.
        {__LINE__,
         "[Program Group]\nFoldNme=Acme\n",
         {"2: error [unknown-key]"},
         "FoldNme is no key Lumbrix reads in [Program Group]: it is never read; it looks like FoldName, "
         "which the "
         "section does not have, so Lumbrix takes that key's default"},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\n"
              "Del_Type=3\nDel_Typ=3\n"),
         {"9: warning [unknown-key]"},
         "it looks like Del_Type"},
        {__LINE__,
         Rule("Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\n"
              "Del_Typ=3\n"),
         {"3: warning [deletes-nothing]", "8: error [unknown-key]"},
         "Del_Type 1 with Del_ItemNum 0"},
        {__LINE__,
         "[Program Group]\nFoldName=G\nDisplayFolder=0\n",
         {"3: warning [unknown-key]"},
         "DisplayFolder is no key Lumbrix reads in [Program Group] (Lumbrix reads DisplayFolder from "
         "[FoldItem], "
         "not from here): it is never read"},
        {__LINE__,
         group + "NumOfFoldItem=2\n0=C:\\a.exe,A\n01=C:\\b.exe,B\n",
         {"4: warning [item-list-ends]", "6: error [unknown-key]"},
         "the item list ends at item 1"},
        {__LINE__,
         "x=1\n[Program Group]\nFoldName=NULL\n",
         {"1: warning [unknown-key]"},
         "x stands before any section header: Lumbrix never reads it"},
        // Not a number: Lumbrix reads what digits it starts with, or 0.
        {__LINE__,
         group + "NumOfFoldItem=abc\n",
         {"4: error [not-a-number]"},
         "NumOfFoldItem \"abc\" is not a number: Lumbrix reads it as 0, so no group is made"},
        {__LINE__,
         Rule(walk + "Del_CheckItem=V\nDel_CheckValue=1\nDel_DoubleCheck=yes\nDel_CheckParentKey=P\n"
                     "Del_Type=3\n"),
         {"6: warning [check-unused]", "7: warning [check-unused]", "8: error [not-a-number]"},
         "Del_DoubleCheck \"yes\" is not a number: Lumbrix reads it as 0, so the rule "
         "deletes without a check"},
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3 ; the key\n"),
         {"8: warning [not-a-number]"},
         "Del_Type \"3 ; the key\" is not a number: Lumbrix reads it as 3, from the "
         "digits it starts with"},
        // An item with arguments: the shell refuses the AddItem.
        {__LINE__,
         group + "NumOfFoldItem=1\n0=C:\\Acme\\help.exe /x,Help\n",
         {"5: error [item-arguments]"},
         "the program of item 0 has arguments (\"/x\"): the shell makes no item of a command line with "
         "arguments, and refuses the AddItem"},
        {__LINE__,
         group + "NumOfFoldItem=1\n0=\"C:\\Program Files (x86)\\Acme\\a.exe\" -q,A\n",
         {"5: error [item-arguments]"},
         "(\"-q\")"},
        {__LINE__,
         group + "NumOfFoldItem=3\n0=\"C:\\Program Files (x86)\\Acme\\a.exe\",A\n1=notepad.exe,N\n"
                 "2=C:\\Acme - Tools\\t.exe,T\n",
         {},
         ""},
        {__LINE__,
         group + "NumOfFoldItem=1\n0=C:\\Acme\\setup /quiet,Setup\n",
         {"5: error [item-arguments]"},
         "(\"/quiet\")"},
        // A parenthesis outside quotes: the shell ends the argument there and refuses the AddItem.
        {__LINE__,
         group + "NumOfFoldItem=1\n0=C:\\Program Files (x86)\\Acme\\a.exe,A\n",
         {"5: error [item-parenthesis]"},
         "the program of item 0 holds '(' outside quotes: the shell ends an unquoted argument there, at "
         "\"C:\\Program Files\", and refuses the AddItem; put the path in double quotes"},
        {__LINE__,
         group + "NumOfFoldItem=2\n0=C:\\Acme\\a).exe,A\n1=\"C:\\Acme (x86)\\b.exe\",B (beta)\n",
         {"5: error [item-parenthesis]", "6: error [item-parenthesis]"},
         "the display name of item 1 holds '(' outside quotes: the shell ends an unquoted argument there, at "
         "\"B\", and refuses the AddItem; put the name in double quotes"},
        // Quotes around the whole value are the reader's: dropped, they leave the path unquoted.
        {__LINE__,
         group + "NumOfFoldItem=1\n0=\"C:\\Program Files (x86)\\Acme\\a.exe\",\"A\"\n",
         {"5: error [item-parenthesis]"},
         "at \"C:\\Program Files\""},
        // A comma in the item's path.
        {__LINE__,
         group + "NumOfFoldItem=1\n0=C:\\Acme\\a,b.exe,Name\n",
         {"5: error [item-comma]"},
         "item 0 holds 2 commas: Lumbrix splits it at the first two, so the shell gets "
         "[AddItem(C:\\Acme\\a,b.exe)] "
         "and \",Name\" is dropped"},
        // A key given twice: the platform's reader takes the first.
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\nDel_Type=2\n"),
         {"9: error [duplicate-key]"},
         "Del_Type is given again in [Del_Registry_0]: Lumbrix reads the first, \"3\" on "
         "line 8, and never this one, \"2\""},
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\ndel_type = 3\n"),
         {"9: warning [duplicate-key]"},
         "Del_Type is given again in [Del_Registry_0]: Lumbrix reads the first, \"3\" on line 8, and never "
         "this one, \"3\""},
        {__LINE__,
         "[Program Group]\nFoldName=NULL\n[program group]\nFoldName=Acme\n",
         {"3: error [duplicate-section]"},
         "section [program group] is given again (first on line 1): Lumbrix reads only the first, so the 1 "
         "key "
         "here is never read"},
        // A header without ']': its line and what follows belong to the section before.
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n", "2") +
             "[Del_Registry_1\nDel_RootKey=HKEY_CURRENT_USER\n",
         {"2: warning [rule-without-section]", "9: error [header-without-bracket]",
          "10: warning [duplicate-key]"},
         "rule 1 has no section Del_Registry_1"},
        {__LINE__,
         "[Program Group\nFoldName=Acme\n",
         {"1: error [header-without-bracket]", "2: warning [unknown-key]"},
         "[Program Group has no ']': Lumbrix takes it for a key of the part before any section, not a "
         "section "
         "header, and the keys after it for keys of the part before any section too"},
        {__LINE__,
         "[Program Group]\nFoldName\n",
         {"2: warning [key-without-equals]"},
         "FoldName has no '=': Lumbrix reads it as missing, and takes its default"},
        // A walk with no check item and no check value.
        {__LINE__,
         Rule(walk + "Del_Type=3\n"),
         {"3: error [walk-without-check]"},
         "rule 0 walks every subkey of HKEY_CURRENT_USER\\Software\\Acme without Del_CheckItem or "
         "Del_CheckValue: it "
         "acts on each subkey whose unnamed value is an empty text"},
        {__LINE__,
         Rule(walk + "Del_Type=3\nDel_CheckValue=\n"),
         {"3: warning [walk-without-check]"},
         "with an empty Del_CheckItem and Del_CheckValue"},
        // A wrong root name moves a deletion to HKEY_LOCAL_MACHINE.
        {__LINE__,
         Rule("Del_RootKey=HKCU\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\n"),
         {"4: error [root-not-exact]"},
         "rule 0 runs under HKEY_LOCAL_MACHINE and deletes there"},
        // Value names and items past their counts.
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_ItemNum=1\nDel_Item0=a\nDel_Item1=b\n"),
         {"10: warning [value-name-never-read]"},
         "Del_Item1 is never read: Del_ItemNum is 1"},
        {__LINE__,
         Rule(walk + "Del_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=3\nDel_Item0=a\n"),
         {"9: warning [value-name-never-read]"},
         "Del_Item0 is never read: Del_Type 3 deletes no listed values"},
        {__LINE__,
         group + "NumOfFoldItem=1\n0=C:\\a.exe,A\n1=C:\\b.exe,B\n",
         {"6: warning [item-never-read]"},
         "item 1 is never read: NumOfFoldItem is 1, so the items are 0 to 0"},
        // Comments are no keys to the checker (Lumbrix never asks for a name with ';').
        {__LINE__, "; notes\n[Program Group]\n; FoldName=old\nFoldName=NULL\n", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        const lumbrix_analysis::ConfigReport report = Check(row.file);
        EXPECT_EQ(FindingCodes(report), row.codes);
        std::string texts;
        for (const lumbrix_analysis::Finding& f : report.findings) texts += f.text + "\n";
        EXPECT_NE(texts.find(row.words), std::string::npos) << texts;
    }
}

// A comment line accepts the findings of its codes on the next line that
// holds a section or a key: they count for nothing in the exit status. One
// that accepts nothing is a finding itself.
TEST(ConfigCheck, ACommentLineAcceptsAFindingOnTheNextLine) {
    const std::string items = "[Program Group]\nFoldName=Acme\n[FoldItem]\n";
    const struct {
        int line;
        std::string file;
        std::vector<std::string> codes;
        int exitStatus;
    } rows[] = {
        {__LINE__,
         items + "; lumbrix-check: accept item-list-ends (written at install time)\nNumOfFoldItem=1\n",
         {"5: warning [item-list-ends] accepted by 4"},
         0},
        // Blank and comment lines between: the next entry still.
        {__LINE__,
         items + ";lumbrix-check: accept item-list-ends\n\n; why\nNumOfFoldItem=1\n",
         {"7: warning [item-list-ends] accepted by 4"},
         0},
        // Two codes in one comment; only the one found is used, the other said.
        {__LINE__,
         items + "; LUMBRIX-CHECK: accept not-a-number, item-list-ends\nNumOfFoldItem=1\n",
         {"4: warning [accept-unused]", "5: warning [item-list-ends] accepted by 4"},
         1},
        // Another code, or another line: not accepted.
        {__LINE__,
         items + "; lumbrix-check: accept item-comma\nNumOfFoldItem=1\n",
         {"4: warning [accept-unused]", "5: warning [item-list-ends]"},
         1},
        {__LINE__,
         items + "; lumbrix-check: accept item-list-ends\nDisplayFolder=1\nNumOfFoldItem=1\n",
         {"4: warning [accept-unused]", "6: warning [item-list-ends]"},
         1},
        {__LINE__,
         items + "; lumbrix-check: accept no-such-code\nNumOfFoldItem=1\n",
         {"4: warning [accept-unused]", "5: warning [item-list-ends]"},
         1},
        // A finding on a section's line is accepted before the header, not after it.
        {__LINE__,
         Rule("; lumbrix-check: accept walk-without-check\n", "1") +
             "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_Type=3\n",
         {"3: error [walk-without-check]", "4: warning [accept-unused]"},
         2},
        // An error accepted is accepted too: the file says it means it.
        {__LINE__,
         "[Del_Registry]\nDel_RegNum=1\n; lumbrix-check: accept walk-without-check\n[Del_Registry_0]\n"
         "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=S\nDel_Type=3\n",
         {"4: error [walk-without-check] accepted by 3"},
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        const lumbrix_analysis::ConfigReport report = Check(row.file);
        EXPECT_EQ(FindingCodes(report), row.codes);
        EXPECT_EQ(lumbrix_analysis::ExitStatusOf(report), row.exitStatus);
    }
    EXPECT_EQ(FindingLines(Check(items + "; lumbrix-check: accept item-comma\nNumOfFoldItem=1\n"))[0],
              "4: warning [accept-unused]: nothing to accept: no finding item-comma on line 5");
}

// Findings of one code past the first ten are counted, not listed, and still
// decide the exit status; what is listed is bounded whatever the file.
TEST(ConfigCheck, FindingsOfOneCodePastTheFirstTenAreCounted) {
    std::string file = "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_Type=0\n";
    for (int n = 1000000; n < 1100000; ++n) file += "[Del_Registry_" + std::to_string(n) + "]\n";
    file += "[Program Group\n";
    const lumbrix_analysis::ConfigReport report = Check(file);
    ASSERT_EQ(report.unlisted.size(), 1u);
    EXPECT_EQ(report.unlisted[0].code, "rule-never-run");
    EXPECT_EQ(report.unlisted[0].count, 100000u - lumbrix_analysis::kListedPerCode);
    EXPECT_FALSE(report.unlisted[0].error);
    std::size_t neverRun = 0;
    for (const lumbrix_analysis::Finding& f : report.findings) neverRun += f.code == "rule-never-run";
    EXPECT_EQ(neverRun, lumbrix_analysis::kListedPerCode);
    EXPECT_EQ(report.findings.back().code, "header-without-bracket");
    EXPECT_EQ(lumbrix_analysis::ExitStatusOf(report), 2);

    // Counted errors still decide it: ten duplicate sections listed, the others counted as errors.
    std::string twice = "[Program Group]\nFoldName=NULL\n";
    for (int n = 0; n < 20; ++n) twice += "[Program Group]\nFoldName=Acme\n";
    const lumbrix_analysis::ConfigReport again = Check(twice);
    ASSERT_EQ(again.unlisted.size(), 1u);
    EXPECT_EQ(again.unlisted[0].count, 10u);
    EXPECT_TRUE(again.unlisted[0].error);
}

// The most calls a file's clean-up can make: the fixed calls of its rules,
// and what each subkey of a walked key adds with every check passing; a
// warning when they reach Lumbrix's bound over keys of up to 10,000 subkeys.
TEST(ConfigCheck, TheMostWorkOfTheCleanupAndWhetherItCanReachTheBound) {
    const std::string walk =
        "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckItem=Owner\nDel_CheckValue=A\n";
    std::string manyRules = "[Del_Registry]\nDel_RegNum=300\n";
    for (int n = 0; n < 300; ++n)
        manyRules += "[Del_Registry_" + std::to_string(n) +
                     "]\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_ItemNum=1000\n";
    const struct {
        int line;
        std::string file;
        std::uint64_t fixedCalls, callsPerSubkey;
        std::size_t walkingRules;
        std::optional<std::uint64_t> subkeysToBound;
        const char* warning;  // the work's finding, or "" for none
    } rows[] = {
        {__LINE__, "[Del_Registry]\nDel_RegNum=0\n", 1, 0, 0, std::nullopt, ""},
        // The count, nine reads of the rule, the start key opened, the walk's end; a name, an open,
        // the check's read and the deletion a subkey.
        {__LINE__, Rule(walk + "Del_Type=3\n"), 12, 4, 1, 74997, ""},
        // The check's sub key opened twice more a subkey, and a read and a deletion per value name.
        {__LINE__, Rule(walk + "Del_CheckSubKey=C\nDel_ItemNum=1000\n"), 12, 2005, 1, 150,
         "2: warning [bound-reachable]: the clean-up reaches Lumbrix's bound of 300,000 calls (reads of the "
         "file, registry "
         "calls) when the keys walked hold 150 subkeys each (1 walking rule, 2,005 calls a subkey): Lumbrix "
         "then stops deleting"},
        // No walk: 300 rules of nine reads, two opens and 1,000 value names.
        {__LINE__, manyRules, 1 + 300 * 2011, 0, 0, 0,
         "2: warning [bound-reachable]: the clean-up can make 603,301 calls (reads of the file, registry "
         "calls) before any "
         "walked subkey: Lumbrix stops deleting at its bound of 300,000 calls, so the later rules may not "
         "run"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        const lumbrix_analysis::ConfigReport report = Check(row.file);
        EXPECT_EQ(report.work.fixedCalls, row.fixedCalls);
        EXPECT_EQ(report.work.callsPerSubkey, row.callsPerSubkey);
        EXPECT_EQ(report.work.walkingRules, row.walkingRules);
        EXPECT_EQ(report.work.subkeysToBound, row.subkeysToBound);
        std::vector<std::string> work;
        for (const std::string& finding : FindingLines(report))
            if (finding.find("Lumbrix's bound") != std::string::npos ||
                finding.find("at its bound") != std::string::npos)
                work.push_back(finding);
        EXPECT_EQ(work, row.warning[0] ? std::vector<std::string>{row.warning} : std::vector<std::string>{});
    }
}

TEST(ConfigCheck, CommandsAndWindowAreWhatTheStartUpSends) {
    struct Case {
        int line;
        std::string file;
        std::vector<std::string> commands;
        bool closes;
        std::string title;
    };
    const Case cases[] = {
        {__LINE__,
         kGroup + "DisplayFolder=0\n",
         {"[CreateGroup(Tools,1)]", "[AddItem(C:\\a.exe,A)]", "[ExitProgman(1)]"},
         true,
         "Tools"},
        {__LINE__,
         kGroup,
         {"[CreateGroup(Tools,1)]", "[AddItem(C:\\a.exe,A)]", "[ExitProgman(1)]"},
         false,
         ""},
        // No group: nothing is sent, but a window titled "NULL" is still looked for.
        {__LINE__, "", {}, true, "NULL"},
        {__LINE__,
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=0\nDisplayFolder=0\n",
         {},
         true,
         "G"},
        {__LINE__,
         "[Program Group]\nFoldName=\n[FoldItem]\nNumOfFoldItem=-1\nDisplayFolder=0\n",
         {"[CreateGroup(,1)]", "[ExitProgman(1)]"},
         false,
         ""},
        {__LINE__,
         "[Program Group]\nFoldName=G\n[FoldItem]\nNumOfFoldItem=2\n0=x [1],y\n1= a , b ,c\n",
         {"[CreateGroup(G,1)]", "[AddItem(a , b )]", "[ExitProgman(1)]"},
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const lumbrix_analysis::ConfigReport report = Check(c.file);
        EXPECT_EQ(report.commands, c.commands);
        EXPECT_EQ(report.closesWindow, c.closes);
        if (c.closes) {
            EXPECT_EQ(report.windowTitle, c.title);
        }
    }
}

TEST(ConfigCheck, DoubleByteCharactersAreNotTakenForBrackets) {
    // 0x83 0x5B is one character in code page 932; its second byte is '['.
    const std::string file = "[Program Group]\nFoldName=\x83\x5B\n[FoldItem]\nNumOfFoldItem=-1\n";
    lumbrix::ShiftJisCodePage sjis;
    EXPECT_EQ(Check(file, sjis).commands,
              (std::vector<std::string>{"[CreateGroup(\x83\x5B,1)]", "[ExitProgman(1)]"}));
    EXPECT_EQ(Check(file).commands, (std::vector<std::string>{"[ExitProgman(1)]"}));
}

TEST(ConfigCheck, RulesInWords) {
    struct Case {
        int line;
        std::string body;
        std::string words;
    };
    const Case cases[] = {
        {__LINE__,
         "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Acme\nDel_CheckItem=Owner\n"
         "Del_CheckValue=Acme\nDel_Type=3\n",
         "rule 0 (line 3): under HKEY_CURRENT_USER\\Software\\Acme, every subkey whose value \"Owner\" is "
         "exactly "
         "\"Acme\": delete the subkey"},
        {__LINE__,
         "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Acme\nDel_CheckSubKey=Info\n"
         "Del_CheckValue=x\nDel_Type=2\n",
         "rule 0 (line 3): under HKEY_CURRENT_USER\\Software\\Acme, every subkey whose unnamed value in its "
         "subkey "
         "\"Info\" is exactly \"x\": delete its subkey \"Info\""},
        {__LINE__,
         "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\n"
         "Del_ItemNum=2\nDel_Item0=a\nDel_Item1=b\n",
         "rule 0 (line 3): under HKEY_USERS\\S, the key \"P\": delete the value \"a\", the value \"b\""},
        // Without a parent key the start key is the parent, and the values go from its sub key: the
        // key the engine opens below the start key is not a parent key.
        {__LINE__,
         "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckSubKey=Q\nDel_DoubleCheck=0\nDel_ItemNum=1\n"
         "Del_Item0=a\n",
         "rule 0 (line 3): under HKEY_USERS\\S, the key itself: delete the value \"a\" of its subkey \"Q\""},
        {__LINE__, "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_Type=7\n",
         "rule 0 (line 3): under HKEY_USERS\\S, every subkey whose unnamed value is exactly \"\": nothing is "
         "deleted"},
        // A long run of values from one key: ten named, the rest counted.
        {__LINE__,
         "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_CheckSubKey=Q\nDel_DoubleCheck="
         "0\n"
         "Del_ItemNum=25\n" +
             [] {
                 std::string items;
                 for (int k = 0; k < 25; ++k)
                     items += "Del_Item" + std::to_string(k) + "=v" + std::to_string(k) + "\n";
                 return items;
             }(),
         "rule 0 (line 3): under HKEY_USERS\\S, the key \"P\": delete the value \"v0\" of its subkey \"Q\", "
         "the "
         "value \"v1\" of its subkey \"Q\", the value \"v2\" of its subkey \"Q\", the value \"v3\" of its "
         "subkey "
         "\"Q\", the value \"v4\" of its subkey \"Q\", the value \"v5\" of its subkey \"Q\", the value "
         "\"v6\" of "
         "its subkey \"Q\", the value \"v7\" of its subkey \"Q\", the value \"v8\" of its subkey \"Q\", the "
         "value "
         "\"v9\" of its subkey \"Q\", and 15 more values of its subkey \"Q\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const lumbrix_analysis::ConfigReport report = Check(Rule(c.body));
        ASSERT_EQ(report.rules.size(), 1u);
        EXPECT_EQ(report.rules[0].text, c.words);
    }
}

// A rule as a pipeline reads it, in one line: what the engine loaded, and
// what it deletes over the symbolic registry.
std::string Shape(const lumbrix_analysis::RuleSummary& r) {
    std::string line =
        std::to_string(r.number) + " line " + std::to_string(r.line) + " " + r.section + " type " +
        std::to_string(r.type) + " " + lumbrix_analysis::DeleteTypeWord(r.type) + " root " + r.rootKey +
        " (" + r.rootKeyWritten + ") start " + r.startKey + " path " + r.keyPath + " parent " + r.parentKey +
        " sub " + r.checkSubKey + (r.walks ? " walks" : "") +
        (r.checked ? " checks " + r.checkItem + "=" + r.checkValue : "") + " on " + r.actsOn + " names [";
    for (const std::string& name : r.valueNames) line += name + ";";
    line += "]+" + std::to_string(r.valueNamesUnlisted) + " deletes [";
    for (const auto& d : r.deletes)
        line += (d.value ? "value " + d.key + ":" + d.name : "key " + d.key) + ";";
    return line + "]+" + std::to_string(r.deletesUnlisted);
}

TEST(ConfigCheck, RulesAsAPipelineReadsThem) {
    std::string items25 = "Del_ItemNum=25\n";
    for (int k = 0; k < 25; ++k) items25 += "Del_Item" + std::to_string(k) + "=v" + std::to_string(k) + "\n";
    const struct {
        int line;
        std::string body;
        std::string shape;
    } cases[] = {
        {__LINE__,
         "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Acme\nDel_CheckItem=Owner\n"
         "Del_CheckValue=Acme\nDel_Type=3\n",
         "0 line 3 Del_Registry_0 type 3 parent_key root HKEY_CURRENT_USER (HKEY_CURRENT_USER) start "
         "Software\\Acme path HKEY_CURRENT_USER\\Software\\Acme parent  sub  walks checks Owner=Acme on "
         "HKEY_CURRENT_USER\\Software\\Acme\\<each subkey> names []+0 deletes [key "
         "HKEY_CURRENT_USER\\Software\\Acme\\<each subkey>;]+0"},
        // A root name not written exactly: the rule runs, and deletes, under HKEY_LOCAL_MACHINE.
        {__LINE__,
         "Del_RootKey=Hkey_Current_User\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_CheckSubKey=Q\n"
         "Del_DoubleCheck=0\nDel_Type=2\n",
         "0 line 3 Del_Registry_0 type 2 subkey root HKEY_LOCAL_MACHINE (Hkey_Current_User) start S path "
         "HKEY_LOCAL_MACHINE\\S parent P sub Q on HKEY_LOCAL_MACHINE\\S\\P names []+0 deletes [key "
         "HKEY_LOCAL_MACHINE\\S\\P\\Q;]+0"},
        // Values by name, a missing one the unnamed value; the check's texts are not used unchecked.
        {__LINE__,
         "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_CheckItem=i\n"
         "Del_ItemNum=3\nDel_Item0=a\nDel_Item2=c\n",
         "0 line 3 Del_Registry_0 type 1 values root HKEY_USERS (HKEY_USERS) start S path HKEY_USERS\\S "
         "parent P sub  on HKEY_USERS\\S\\P names [a;;c;]+0 deletes [value HKEY_USERS\\S\\P:a;value "
         "HKEY_USERS\\S\\P:;value HKEY_USERS\\S\\P:c;]+0"},
        // Twenty-five values: ten named, the rest counted.
        {__LINE__,
         "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckSubKey=Q\nDel_CheckItem=Ver\nDel_CheckValue=1\n"
         "Del_CheckParentKey=P\n" +
             items25,
         "0 line 3 Del_Registry_0 type 1 values root HKEY_USERS (HKEY_USERS) start S path HKEY_USERS\\S "
         "parent P sub Q checks Ver=1 on HKEY_USERS\\S\\P names [v0;v1;v2;v3;v4;v5;v6;v7;v8;v9;]+15 deletes "
         "[value HKEY_USERS\\S\\P\\Q:v0;value HKEY_USERS\\S\\P\\Q:v1;value HKEY_USERS\\S\\P\\Q:v2;value "
         "HKEY_USERS\\S\\P\\Q:v3;value HKEY_USERS\\S\\P\\Q:v4;value HKEY_USERS\\S\\P\\Q:v5;value "
         "HKEY_USERS\\S\\P\\Q:v6;value HKEY_USERS\\S\\P\\Q:v7;value HKEY_USERS\\S\\P\\Q:v8;value "
         "HKEY_USERS\\S\\P\\Q:v9;]+15"},
        // No delete type: the walk runs, nothing is deleted.
        {__LINE__, "Del_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_Type=7\n",
         "0 line 3 Del_Registry_0 type 7 none root HKEY_USERS (HKEY_USERS) start S path HKEY_USERS\\S "
         "parent  sub  walks checks = on HKEY_USERS\\S\\<each subkey> names []+0 deletes []+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        const lumbrix_analysis::ConfigReport report = Check(Rule(c.body));
        ASSERT_EQ(report.rules.size(), 1u);
        EXPECT_EQ(Shape(report.rules[0]), c.shape);
        EXPECT_EQ(report.rules[0].text.rfind("rule 0 (line 3): under ", 0), 0u);
        EXPECT_EQ(report.unlistedRules, 0u);
    }
}

// The rules listed are the first kListedRules that run from their sections;
// the others are counted, and their findings are still said.
TEST(ConfigCheck, RulesPastTheFirstFiftyAreCounted) {
    std::string file = "[Del_Registry]\nDel_RegNum=1000\n";
    for (int n = 0; n < 1000; ++n) {
        if (n == 3) continue;  // no section: no rule to list
        file += "[Del_Registry_" + std::to_string(n) + "]\nDel_RootKey=HKEY_USERS\nDel_StartKey=S" +
                std::to_string(n) +
                "\nDel_CheckParentKey=P\nDel_DoubleCheck=0\nDel_Type=" + (n == 700 ? "7" : "3") + "\n";
    }
    const lumbrix_analysis::ConfigReport report = Check(file);
    ASSERT_EQ(report.rules.size(), lumbrix_analysis::kListedRules);
    EXPECT_EQ(report.unlistedRules, 999u - lumbrix_analysis::kListedRules);
    EXPECT_EQ(report.rules[2].number, 2u);
    EXPECT_EQ(report.rules[3].number, 4u);
    EXPECT_EQ(report.rules.back().number, lumbrix_analysis::kListedRules);
    // Rule 700's section starts on line 3 + 6 * 699 (rule 3 has none), its Del_Type five lines on.
    const std::vector<std::string> lines = FindingLines(report);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(),
                  std::to_string(3 + 6 * 699 + 5) +
                      ": warning [deletes-nothing]: rule 700 deletes nothing: Del_Type 7 is none of 1, 2, 3"),
        lines.end());
}

// A file of many entries that no look-up asks for (sections before the rule
// sections, keys before the ones a rule reads) costs a check no more work
// than the same rules alone: look-ups go by name, not through the entries.
// With look-ups that compare entry after entry, the padded file spends the
// whole budget (20,000 sections for each of some 70,000 look-ups).
TEST(ConfigCheck, WorkDoesNotGrowWithEntriesNoLookUpAsksFor) {
    constexpr int kRules = 100;
    constexpr int kItems = 100;
    std::string rules;
    std::string padding;
    for (int k = 0; k < 20000; ++k) padding += "[]\nx" + std::to_string(k) + "=1\n";
    for (int n = 0; n < kRules; ++n) {
        rules += "[Del_Registry_" + std::to_string(n) + "]\n";
        if (n == 0)
            for (int k = 0; k < 20000; ++k) rules += "Junk" + std::to_string(k) + "=1\n";
        rules +=
            "Del_RootKey=HKEY_CURRENT_USER\nDel_StartKey=Software\\Acme\nDel_CheckParentKey=Old\n"
            "Del_DoubleCheck=0\nDel_Type=1\nDel_ItemNum=" +
            std::to_string(kItems) + "\n";
        for (int k = 0; k < kItems; ++k)
            rules += "Del_Item" + std::to_string(k) + "=v" + std::to_string(k) + "\n";
    }
    const std::string head = "[Del_Registry]\nDel_RegNum=" + std::to_string(kRules) + "\n";
    lumbrix::SingleByteCodePage codePage;
    std::size_t plainSpent = 0;
    std::size_t paddedSpent = 0;
    const lumbrix_analysis::ConfigReport plain = Check(head + rules, codePage, &plainSpent);
    const lumbrix_analysis::ConfigReport padded = Check(head + padding + rules, codePage, &paddedSpent);
    // The padding is all the findings say: keys and sections that Lumbrix never reads, ten of a
    // kind listed and the others counted.
    const auto counted = [](const lumbrix_analysis::ConfigReport& report) {
        std::map<std::string, std::size_t> all;
        for (const lumbrix_analysis::Finding& finding : report.findings) ++all[finding.code];
        for (const lumbrix_analysis::UnlistedFindings& more : report.unlisted) all[more.code] += more.count;
        return all;
    };
    EXPECT_EQ(counted(plain), (std::map<std::string, std::size_t>{{"unknown-key", 20000}}));
    EXPECT_EQ(counted(padded),
              (std::map<std::string, std::size_t>{{"unknown-key", 20000}, {"unknown-section", 20000}}));
    EXPECT_EQ(padded.findings.size(), 2 * lumbrix_analysis::kListedPerCode);
    EXPECT_EQ(padded.rules.size() + padded.unlistedRules, static_cast<std::size_t>(kRules));
    EXPECT_EQ(paddedSpent, plainSpent);
    // Each read of the file, and each look-up of a section or a key, is one step.
    EXPECT_LT(plainSpent, static_cast<std::size_t>(kRules) * kItems * 10);
}

// A check that runs out of its budget stops and says so, as an error of the
// file as a whole.
TEST(ConfigCheck, ACheckStoppedByItsBudgetSaysSo) {
    std::string file = "[Del_Registry]\nDel_RegNum=1000\n";
    for (int n = 0; n < 1000; ++n)
        file += "[Del_Registry_" + std::to_string(n) +
                "]\nDel_RootKey=HKEY_USERS\nDel_StartKey=S\nDel_CheckParentKey=P\nDel_DoubleCheck=0\n"
                "Del_ItemNum=1000\n";
    lumbrix_analysis::WorkBudget budget(100000);
    lumbrix_analysis::ProfileText text(file);
    text.ChargeLookupsTo(&budget);
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", text);
    lumbrix::SingleByteCodePage codePage;
    const lumbrix_analysis::ConfigReport report =
        lumbrix_analysis::CheckConfig(text, reader, "C:\\app\\Lumbrix.dat", codePage, budget);
    ASSERT_FALSE(report.findings.empty());
    EXPECT_EQ(FindingLines(report)[0],
              "0: error [check-stopped]: checking the file takes more than 100000 steps (reads of the file, "
              "entries compared by "
              "look-ups in it): not checked further");
    EXPECT_EQ(lumbrix_analysis::ExitStatusOf(report), 2);
}

// HKEY_LOCAL_MACHINE\Wide with 2,000 subkeys, none holding the value the rules check.
void AddWideKey(lumbrix_test::FakeRegistry& registry) {
    for (int k = 0; k < 2000; ++k)
        registry.AddKey(lumbrix::RegistryRoot::LocalMachine, "Wide\\K" + std::to_string(k));
}

// 1,000 rules, each walking the subkeys of HKEY_LOCAL_MACHINE\Wide and deleting
// those whose value Owner is "Acme".
std::string ThousandWalkingRules() {
    std::string file = "[Del_Registry]\nDel_RegNum=1000\n";
    for (int n = 0; n < 1000; ++n)
        file += "[Del_Registry_" + std::to_string(n) +
                "]\nDel_RootKey=HKEY_LOCAL_MACHINE\nDel_StartKey=Wide\nDel_CheckItem=Owner\n"
                "Del_CheckValue=Acme\nDel_Type=3\n";
    return file;
}

// The dry run of the clean-up works under a budget too: a file whose rules
// would walk a large key a thousand times over stops at the budget, having
// made no more registry calls and reads than it allows, and says so.
TEST(ConfigCheck, TheDryRunStopsAtItsBudget) {
    lumbrix_test::FakeRegistry registry;
    AddWideKey(registry);
    // Every rule walks the 2,000 subkeys of HKEY_LOCAL_MACHINE\Wide: some 8,000 registry calls a rule.
    const std::string file = ThousandWalkingRules();
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", lumbrix_analysis::ProfileText(file));
    constexpr std::size_t kLimit = 50000;
    lumbrix_analysis::WorkBudget budget(kLimit);
    EXPECT_FALSE(lumbrix_analysis::RunCleanup(reader, "C:\\app\\Lumbrix.dat", registry, budget).completed);
    // Closing is free (an unwinding key holder closes its key): the rest is budgeted.
    EXPECT_LE(registry.CallCount() - registry.CloseCount(), static_cast<long>(kLimit));
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
    EXPECT_EQ(
        lumbrix_analysis::DryRunStoppedFinding(budget).text,
        "the dry run takes more than 50,000 steps (reads of the file, registry calls, its own questions of "
        "the registry): stopped there, so the list of deletions is incomplete");

    lumbrix_analysis::WorkBudget enough(lumbrix_analysis::kCheckWorkBudget);
    reader.AddFile("C:\\app\\Lumbrix.dat",
                   lumbrix_analysis::ProfileText(
                       "[Del_Registry]\nDel_RegNum=1\n[Del_Registry_0]\nDel_RootKey=HKEY_LOCAL_MACHINE\n"
                       "Del_StartKey=Wide\nDel_CheckItem=Owner\nDel_CheckValue=Acme\nDel_Type=3\n"));
    const lumbrix_analysis::CleanupRun run =
        lumbrix_analysis::RunCleanup(reader, "C:\\app\\Lumbrix.dat", registry, enough);
    EXPECT_TRUE(run.completed);
    EXPECT_FALSE(run.boundReached);
    // The start key, a name, an open and a read a subkey (the check fails), the walk's end, and the rule's nine reads of
    // the file and the count's one.
    EXPECT_EQ(run.calls, 1u + 9u + 1u + 2000u * 3u + 1u);
}

// Within its own budget the dry run ends where the clean-up's bound ends
// Lumbrix: the same calls, the rule it stopped in said on that rule's line.
TEST(ConfigCheck, TheDryRunEndsWhereTheCleanupBoundEndsLumbrix) {
    lumbrix_test::FakeRegistry registry;
    AddWideKey(registry);
    const std::string file = ThousandWalkingRules();
    const lumbrix_analysis::ProfileText text(file);
    lumbrix_analysis::ProfileTextReader reader;
    reader.AddFile("C:\\app\\Lumbrix.dat", text);
    lumbrix_analysis::WorkBudget budget(lumbrix_analysis::kDryRunWorkBudget);
    const lumbrix_analysis::CleanupRun run =
        lumbrix_analysis::RunCleanup(reader, "C:\\app\\Lumbrix.dat", registry, budget);
    EXPECT_TRUE(run.completed);
    EXPECT_TRUE(run.boundReached);
    EXPECT_EQ(run.calls, lumbrix::kMaxCleanupCalls);
    // 6,011 calls a rule after the count's one: the bound falls in rule 49.
    EXPECT_EQ(run.lastSection, "Del_Registry_49");
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
    const lumbrix_analysis::Finding finding = lumbrix_analysis::BoundReachedFinding(run, text);
    EXPECT_EQ(finding.line, text.FindSection("Del_Registry_49")->line);
    EXPECT_EQ(
        finding.text,
        "on this registry the clean-up reaches Lumbrix's bound of 300,000 calls (reads of the file, "
        "registry calls) in Del_Registry_49: Lumbrix stops deleting there; the deletions listed are the "
        "ones it makes before");
}

}  // namespace
