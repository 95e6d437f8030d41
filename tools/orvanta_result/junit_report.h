#pragma once
// orvanta-result's --junit output: the outcome of one run as JUnit XML, the
// form build servers and lab dashboards read. One test suite for the run,
// named after the machine, one test case per test (scroll, move,
// do-nothing), so that the reports of many machines merged into one keep
// every case apart:
//   - a skipped test (flag 1): <skipped>;
//   - an executed test with a verdict other than 0, or a flag of -1 (no
//     driver) or -2 (the driver refused the start): <failure>, whose message
//     is the result dialog's words for it;
//   - a flag Orvanta never writes, and every test of an unreadable or
//     unfinished outcome: <error>, with the reader's words.
#include <cstdint>
#include <optional>
#include <string>

#include "outcome_reader.h"
#include "tools/common/registry_view.h"

namespace orvanta_result {

struct JunitFacts {
    std::string source;                       // the file or key read
    std::optional<tools::RegistryView> view;  // for the registry
    std::string machine;                      // names the suite and its cases; empty: none
    std::string hostName;                     // the hostname attribute
    std::optional<std::int64_t> recorded;     // when the outcome was recorded (UTC seconds)
    std::string recordedFrom;                 // where that time comes from
};

std::string JunitReport(const JunitFacts& facts, const ReadOutcome& read);

// Seconds since 1970-01-01 UTC as JUnit's timestamp, "2027-01-04T17:51:17"
// (ISO 8601, UTC, without a zone: the schema allows none).
std::string IsoUtc(std::int64_t seconds);

}  // namespace orvanta_result
