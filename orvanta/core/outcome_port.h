#pragma once
// Port: where a run's outcome goes. On Windows: RecordOutcome over the
// result dialog, the registry and the result file.
namespace orvanta {

class OutcomePort {
public:
    virtual ~OutcomePort() = default;
    // RecordOutcome over the real outputs; always returns.
    virtual void RecordOutcome() = 0;
};

}  // namespace orvanta
