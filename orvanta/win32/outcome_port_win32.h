#pragma once
// The OutcomePort port: RecordOutcome over the Win32 outcome sinks.
#include "outcome_port.h"

namespace orvanta::win32 {

class Win32OutcomePort final : public OutcomePort {
public:
    void RecordOutcome() override;
};

}  // namespace orvanta::win32
