/*
 * Builds the JUnit XML of one decoded outcome by appending to a string. JunitReport first turns
 * each test's flag and verdict into a CaseResult, because the totals stand in the opening tags,
 * ahead of the cases they count. It then writes the suite, its properties and the cases in the
 * same test order. Free text is held raw and escaped only where it enters the XML, so it must not
 * be escaped earlier. IsoUtc stands apart from the report and needs only a count of seconds.
 */
#include "junit_report.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "orvanta/core/outcome.h"
#include "orvanta/core/result_texts.h"
#include "tools/common/xml_text.h"

namespace orvanta_result {

namespace {

// What a test case holds besides its name: nothing (passed), or one element.
struct CaseResult {
    const char* element = nullptr;  // "skipped", "failure", "error", or null for a pass
    std::string message;
    std::string type;
    std::string text;
};

struct TestCase {
    std::string name;
    std::int32_t flag;
    std::int32_t verdict;
};

// The flag decides first; the verdict counts only for an executed test, yet codes keeps both raw
// numbers for the failure and error texts. Flag -2 with verdict 0, for example, gives a failure of
// type "flag -2" whose text ends in "(flag -2, verdict 0)".
CaseResult Judge(std::int32_t flag, std::int32_t verdict) {
    const std::string words = DescribeTest(flag, verdict);
    const std::string codes = "flag " + std::to_string(flag) + ", verdict " + std::to_string(verdict);
    switch (flag) {
        case orvanta::kFlagSkipped:
            return {"skipped", orvanta::kTextSkippedScroll, "", ""};
        case orvanta::kFlagNoDriver:
            return {"failure", orvanta::kTextNoDriver, "flag -1", words + " (" + codes + ")"};
        case orvanta::kFlagDriverError:
            return {"failure", orvanta::kTextDriverError, "flag -2", words + " (" + codes + ")"};
        case orvanta::kFlagExecuted:
            // A value-initialised CaseResult has a null element, which marks a pass.
            if (verdict == orvanta::kVerdictSuccess) return {};
            return {"failure", orvanta::VerdictText(verdict), "verdict " + std::to_string(verdict),
                    words + " (" + codes + ")"};
        default:
            return {"error", words, "flag " + std::to_string(flag),
                    "A flag Orvanta never writes was found: the values did not come from a finished run (" +
                        codes + ")."};
    }
}

void Property(std::string& xml, const std::string& name, const std::string& value) {
    xml += "      <property name=\"" + tools::XmlAttribute(name) + "\" value=\"" +
           tools::XmlAttribute(value) + "\"/>\n";
}

std::string ViewText(const tools::RegistryView& view) {
    return std::to_string(view.bits) + "-bit" + (view.wow64 ? " (WoW64)" : "");
}

// Days since 1970-01-01 as a civil date (Howard Hinnant's days_from_civil, inverted).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Moves day 0 to 0000-03-01, so that a leap day falls at the end of its year. For 1970-01-01,
    // days 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month
    // 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    // Division truncates towards zero, so a negative count is shifted first to round down: -1
    // gives era -1, not 0, and doe stays within 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next civil year.
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2);
}

}  // namespace

std::string IsoUtc(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Keeps the time of day within 0 to 86399 before 1970: -1 second gives days 0 and rest -1,
    // then days -1 and rest 86399, which is 1969-12-31T23:59:59.
    if (rest < 0) rest += 86400, --days;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(year), month,
                  day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return text;
}

std::string JunitReport(const JunitFacts& facts, const ReadOutcome& read) {
    const bool finished = read.run && read.run->running == 1;
    // Without a run the default record only fills the table; its flags are not judged, since
    // finished is then false.
    const orvanta::TestOutcomeRecord o = read.run ? read.run->outcome : orvanta::TestOutcomeRecord{};
    const std::array<TestCase, 3> tests = {{{"scroll", o.nScrollFlag, o.nScrollResult},
                                            {"move", o.nMoveFlag, o.nMoveResult},
                                            {"do-nothing", o.nNothingFlag, o.nNothingResult}}};
    std::array<CaseResult, 3> results;
    int failures = 0, errors = 0, skipped = 0;
    for (std::size_t i = 0; i < tests.size(); ++i) {
        if (finished) {
            results[i] = Judge(tests[i].flag, tests[i].verdict);
        } else {
            // Nothing to judge a test by: each is an error, with what the reader found.
            results[i] = {"error", read.problem, read.run ? "running" : "unreadable",
                          DescribeRun(read).front()};
        }
        // Compared as text, since element may be null and pointers to equal literals need not be
        // equal.
        const std::string element = results[i].element ? results[i].element : "";
        failures += element == "failure";
        errors += element == "error";
        skipped += element == "skipped";
    }

    // Orvanta records no durations: every time is 0, there for the readers
    // whose schema asks for it.
    const std::string counts = " tests=\"3\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                               std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) +
                               "\" time=\"0\"";
    const std::string on = facts.machine.empty() ? "" : " on " + facts.machine;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites name=\"orvanta-result\"" + counts + ">\n";
    xml += "  <testsuite name=\"" + tools::XmlAttribute("Orvanta" + on) + "\"" + counts;
    if (!facts.hostName.empty()) xml += " hostname=\"" + tools::XmlAttribute(facts.hostName) + "\"";
    if (facts.recorded) xml += " timestamp=\"" + IsoUtc(*facts.recorded) + "\"";
    xml += ">\n    <properties>\n";
    Property(xml, "source", facts.source);
    Property(xml, "state", StateName(read));
    Property(xml, "exit_status", std::to_string(static_cast<int>(StateOf(read))));
    if (!facts.machine.empty()) Property(xml, "machine", facts.machine);
    Property(xml, "timestamp_source", facts.recorded ? facts.recordedFrom + " (UTC)" : facts.recordedFrom);
    if (facts.view) Property(xml, "registry_view", ViewText(*facts.view));
    xml += "    </properties>\n";
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const CaseResult& r = results[i];
        xml += "    <testcase classname=\"Orvanta\" name=\"" + tools::XmlAttribute(tests[i].name + on) +
               "\" time=\"0\"";
        // Must come before element is turned into a string below, which a null pointer does not
        // allow.
        if (!r.element) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n      <" + std::string(r.element) + " message=\"" + tools::XmlAttribute(r.message) + "\"";
        if (!r.type.empty()) xml += " type=\"" + tools::XmlAttribute(r.type) + "\"";
        // A skipped test has no text, so its element closes itself.
        if (r.text.empty()) {
            xml += "/>\n";
        } else {
            xml += ">" + tools::XmlText(r.text) + "</" + r.element + ">\n";
        }
        xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace orvanta_result
