#include "junit_report.h"

#include <array>
#include <cstdint>

#include "orvanta_result.h"
#include "outcome.h"
#include "result_texts.h"
#include "xml_text.h"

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
    const char* name;
    std::int32_t flag;
    std::int32_t verdict;
};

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

}  // namespace

std::string JunitReport(const std::string& source, const std::optional<tools::RegistryView>& view,
                        const ReadOutcome& read, RecordedState state) {
    const bool finished = read.run && read.run->running == 1;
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
        const std::string element = results[i].element ? results[i].element : "";
        failures += element == "failure";
        errors += element == "error";
        skipped += element == "skipped";
    }

    const std::string counts = " tests=\"3\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                               std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites name=\"orvanta-result\"" + counts + ">\n";
    xml += "  <testsuite name=\"Orvanta\"" + counts + ">\n";
    xml += "    <properties>\n";
    Property(xml, "source", source);
    Property(xml, "state", StateName(state, read));
    Property(xml, "exit_status", std::to_string(static_cast<int>(state)));
    if (view) Property(xml, "registry_view", ViewText(*view));
    xml += "    </properties>\n";
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const CaseResult& r = results[i];
        xml += "    <testcase classname=\"Orvanta\" name=\"" + std::string(tests[i].name) + "\"";
        if (!r.element) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n      <" + std::string(r.element) + " message=\"" + tools::XmlAttribute(r.message) + "\"";
        if (!r.type.empty()) xml += " type=\"" + tools::XmlAttribute(r.type) + "\"";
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
