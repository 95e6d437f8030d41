#pragma once
// orvanta-result's --junit output: the outcome of one run as JUnit XML, the
// form build servers and lab dashboards read. One test suite for the run, one
// test case per test (scroll, move, do-nothing), without a time (the outcome
// records none):
//   - a skipped test (flag 1): <skipped>;
//   - an executed test with a verdict other than 0, or a flag of -1 (no
//     driver) or -2 (the driver refused the start): <failure>, whose message
//     is the result dialog's words for it;
//   - a flag Orvanta never writes, and every test of an unreadable or
//     unfinished outcome: <error>, with the reader's words.
#include <optional>
#include <string>

#include "outcome_reader.h"
#include "registry_view.h"

namespace orvanta_result {

std::string JunitReport(const std::string& source, const std::optional<tools::RegistryView>& view,
                        const ReadOutcome& read, RecordedState state);

}  // namespace orvanta_result
