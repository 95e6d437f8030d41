/*
 * Gathers the findings of a check, decides for each whether a comment accepts it, and bounds how
 * many of a code are listed. Acceptances must be entered before the findings they cover, because
 * the lookup happens as each finding is added or counted. Finish then turns acceptances still
 * unused into findings, sorts, and hands both results over.
 */
#include "findings.h"

#include <algorithm>

namespace lumbrix_analysis {

std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right so that the places still to come stay valid: 1234567 becomes 1234,567
    // and then 1,234,567. Stopping at 3 keeps a comma from leading 999.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

const std::vector<std::string_view>& FindingCodes() {
    using namespace codes;
    static const std::vector<std::string_view> all = {
        kUtf16,
        kUtf8Bom,
        kUnknownSection,
        kUnknownKey,
        kDuplicateSection,
        kDuplicateKey,
        kHeaderWithoutBracket,
        kKeyWithoutEquals,
        kNotANumber,
        kValueCut,
        kCountOverLimit,
        kGroupNotSent,
        kItemNotSent,
        kItemListEnds,
        kItemNeverRead,
        kFieldCut,
        kItemArguments,
        kItemComma,
        kItemParenthesis,
        kRootNotExact,
        kRuleNeverRun,
        kRuleLeadingZeros,
        kRuleWithoutSection,
        kPathNeverOpens,
        kDeletesNothing,
        kCheckValueCut,
        kCheckUnused,
        kWalkWithoutCheck,
        kUnnamedValue,
        kValueNameNeverRead,
        kRedirected32Bit,
        kBoundReachable,
        kCheckStopped,
        kBoundReached,
        kDryRunStopped,
        kAcceptUnused,
    };
    return all;
}

void FindingList::Accept(int commentLine, int line, std::string code) {
    // The first comment for a line and code is kept; a repeat of the same pair is dropped.
    m_accepted.try_emplace({line, std::move(code)}, Acceptance{commentLine, false});
}

int FindingList::AcceptedAt(int line, const char* code) {
    if (m_accepted.empty()) return 0;
    const auto it = m_accepted.find({line, code});
    if (it == m_accepted.end()) return 0;
    // Marks the acceptance even for findings that are only counted, so Finish doesn't report it as
    // unused.
    it->second.used = true;
    return it->second.commentLine;
}

bool FindingList::Wanted(const char* code) const {
    const auto it = m_listedOf.find(code);
    return it == m_listedOf.end() || it->second < kListedPerCode;
}

void FindingList::Add(int line, Severity severity, const char* code, std::string text) {
    // Accepted findings take listed places too; past the limit the text is dropped.
    if (!Wanted(code)) {
        Count(line, severity, code);
        return;
    }
    ++m_listedOf[code];
    m_listed.push_back(Finding{line, severity, code, std::move(text), AcceptedAt(line, code)});
}

void FindingList::Count(int line, Severity severity, const char* code) {
    UnlistedFindings& counted = m_unlisted[code];
    counted.code = code;
    if (AcceptedAt(line, code) != 0) {
        ++counted.accepted;
        return;
    }
    ++counted.count;
    counted.error = counted.error || severity == Severity::Error;
}

void FindingList::Finish(std::vector<Finding>& findings, std::vector<UnlistedFindings>& unlisted) {
    const std::vector<std::string_view>& known = FindingCodes();
    // Add may mark another acceptance as used but inserts none, so this iteration stays valid.
    for (const auto& [where, acceptance] : m_accepted) {
        if (acceptance.used) continue;
        const std::string& code = where.second;
        const bool isCode = std::find(known.begin(), known.end(), code) != known.end();
        Add(acceptance.commentLine, Severity::Warning, codes::kAcceptUnused,
            isCode ? "nothing to accept: no finding " + code + " on line " + std::to_string(where.first)
                   : "nothing to accept: " + code + " is no finding's code");
    }
    std::stable_sort(m_listed.begin(), m_listed.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    findings = std::move(m_listed);
    unlisted.clear();
    for (auto& [code, counted] : m_unlisted) unlisted.push_back(std::move(counted));
    m_listed.clear();
    m_listedOf.clear();
    m_unlisted.clear();
}

}  // namespace lumbrix_analysis
