#pragma once
// What lumbrix-check reports of a Lumbrix.dat: findings, each on the line
// that holds what it is about, with a severity decided by what Lumbrix does
// with that line and a stable code (docs/lumbrix-check.md shows each). A file
// can accept a finding it means, with a comment line that Lumbrix never reads
// (see ReadAcceptances), so that a build gate passes on a file that is right
// as it is. The first kListedPerCode findings of a code are listed, the
// others counted, so that what is printed stays bounded whatever the file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumbrix_analysis {

enum class Severity { Warning, Error };

struct Finding {
    int line = 0;  // 1-based; 0 for the file as a whole
    Severity severity = Severity::Warning;
    std::string code;
    std::string text;
    int acceptedAt = 0;  // the line of the comment that accepts it; 0: not accepted
};

// The findings of one code past the first kListedPerCode, by their number.
struct UnlistedFindings {
    std::string code;
    std::size_t count = 0;     // not accepted
    std::size_t accepted = 0;  // accepted
    bool error = false;        // one of those not accepted is an error
};

inline constexpr std::size_t kListedPerCode = 10;

// The codes. Each names one kind of finding for good: a code is never given
// to another kind, so that a gate's accepted findings keep their meaning.
namespace codes {
// The file and its entries as the platform reads them.
inline constexpr char kUtf16[] = "utf16-file";
inline constexpr char kUtf8Bom[] = "utf8-bom";
inline constexpr char kUnknownSection[] = "unknown-section";
inline constexpr char kUnknownKey[] = "unknown-key";
inline constexpr char kDuplicateSection[] = "duplicate-section";
inline constexpr char kDuplicateKey[] = "duplicate-key";
inline constexpr char kHeaderWithoutBracket[] = "header-without-bracket";
inline constexpr char kKeyWithoutEquals[] = "key-without-equals";
inline constexpr char kNotANumber[] = "not-a-number";
inline constexpr char kValueCut[] = "value-cut";
inline constexpr char kCountOverLimit[] = "count-over-limit";
// The program group.
inline constexpr char kGroupNotSent[] = "group-not-sent";
inline constexpr char kItemNotSent[] = "item-not-sent";
inline constexpr char kItemListEnds[] = "item-list-ends";
inline constexpr char kItemNeverRead[] = "item-never-read";
inline constexpr char kFieldCut[] = "field-cut";
inline constexpr char kItemArguments[] = "item-arguments";
inline constexpr char kItemComma[] = "item-comma";
inline constexpr char kItemParenthesis[] = "item-parenthesis";
// The clean-up.
inline constexpr char kRootNotExact[] = "root-not-exact";
inline constexpr char kRuleNeverRun[] = "rule-never-run";
inline constexpr char kRuleLeadingZeros[] = "rule-leading-zeros";
inline constexpr char kRuleWithoutSection[] = "rule-without-section";
inline constexpr char kPathNeverOpens[] = "path-never-opens";
inline constexpr char kDeletesNothing[] = "deletes-nothing";
inline constexpr char kCheckValueCut[] = "check-value-cut";
inline constexpr char kCheckUnused[] = "check-unused";
inline constexpr char kWalkWithoutCheck[] = "walk-without-check";
inline constexpr char kUnnamedValue[] = "unnamed-value";
inline constexpr char kValueNameNeverRead[] = "value-name-never-read";
inline constexpr char kRedirected32Bit[] = "redirected-32-bit";
inline constexpr char kBoundReachable[] = "bound-reachable";
// The check itself, and the dry run (--registry), which no comment accepts:
// they are of the machine or the run, not of the file.
inline constexpr char kCheckStopped[] = "check-stopped";
inline constexpr char kBoundReached[] = "bound-reached";
inline constexpr char kDryRunStopped[] = "dry-run-stopped";
// An accepting comment that accepts nothing.
inline constexpr char kAcceptUnused[] = "accept-unused";
}  // namespace codes

// A count with its thousands grouped, as the findings say them ("12,345").
std::string Grouped(std::uint64_t n);

// Every code, in the order docs/lumbrix-check.md gives them.
const std::vector<std::string_view>& FindingCodes();

// The findings of one check as they are found: accepted where a comment of
// the file accepts them, listed up to kListedPerCode a code, counted past it.
class FindingList {
public:
    // The comment on `commentLine` accepts a finding `code` on `line`.
    void Accept(int commentLine, int line, std::string code);

    // Whether the next finding of `code` would be listed: when not, Count()
    // it, and spare building its text.
    bool Wanted(const char* code) const;
    void Add(int line, Severity severity, const char* code, std::string text);
    void Count(int line, Severity severity, const char* code);

    // The findings in line order, with one for each acceptance that accepted
    // nothing, and the counts of those not listed, by code.
    void Finish(std::vector<Finding>& findings, std::vector<UnlistedFindings>& unlisted);

private:
    // The comment's line when one accepts `code` on `line`, else 0.
    int AcceptedAt(int line, const char* code);

    struct Acceptance {
        int commentLine = 0;
        bool used = false;
    };
    std::map<std::pair<int, std::string>, Acceptance> m_accepted;  // (line, code) ->
    std::vector<Finding> m_listed;
    std::map<std::string, std::size_t> m_listedOf;  // code -> findings listed
    std::map<std::string, UnlistedFindings> m_unlisted;
};

}  // namespace lumbrix_analysis
