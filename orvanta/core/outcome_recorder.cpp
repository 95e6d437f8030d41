#include "outcome_recorder.h"

#include "common/attempt.h"
#include "common/bounded_text.h"

namespace orvanta {

namespace {

template <typename WriteValues>
void WithResultKey(const RunSettingsRecord& settings, OutcomeSinks& sinks, WriteValues write) {
    // A path that does not parse or a key that cannot be created skips `write` silently, so
    // callers cannot tell.
    const std::optional<ResultKeyPath> path = ParseResultKeyPath(common::FieldText(settings.szRegistryPath));
    if (!path) return;
    const std::unique_ptr<ResultKey> key = sinks.CreateKey(path->root, path->subkey);
    if (key) write(*key);
}

// Writes `count` bytes 4 at a time from offset 0; stops at the first failed write.
void WriteResultFile(const RunSettingsRecord& settings, OutcomeSinks& sinks, const std::uint8_t* bytes,
                     std::size_t count) {
    const std::unique_ptr<ResultFile> file =
        sinks.OpenExistingFileForWrite(std::string(common::FieldText(settings.szResultFile)));
    if (!file) return;
    // `count` must be a multiple of 4: the 28-byte image goes out as seven writes, at offsets 0 to
    // 24.
    for (std::size_t offset = 0; offset < count; offset += 4) {
        if (!file->Write(bytes + offset, 4)) break;
    }
}

}  // namespace

void RecordOutcome(const RunSettingsRecord& settings, TestOutcomeRecord& outcome,
                   OutcomeSinks& sinks) noexcept {
    SettleFlags(settings, outcome);
    // Each output may fail alone (anything the platform or an allocation
    // throws): only that output is lost, and the recording goes on. The
    // results are not needed: outputs that fail are dropped without a word
    // (the programs report nothing), and no output waits on another.
    if (settings.bResultWindow) {
        common::Attempt("the result dialog",
                        [&] { sinks.ShowResultDialog(ChooseResultTexts(settings, outcome)); });
    }
    if (settings.bResultRegistry) {
        common::Attempt("the result registry values", [&] {
            WithResultKey(settings, sinks, [&](ResultKey& key) {
                for (const RegistryDword& value : ResultRegistryValues(outcome)) {
                    key.SetDword(value.name, value.value);
                }
            });
        });
    }
    if (settings.bResultFile) {
        common::Attempt("the result file", [&] {
            const auto image = ResultFileImage(outcome);
            WriteResultFile(settings, sinks, image.data(), image.size());
        });
    }
}

void MarkRunStarted(const RunSettingsRecord& settings, OutcomeSinks& sinks) {
    if (!settings.bAutomatic) return;
    if (settings.bResultFile) {
        const auto image = RunStartedFileImage();
        WriteResultFile(settings, sinks, image.data(), image.size());
    }
    if (settings.bResultRegistry) {
        WithResultKey(settings, sinks, [](ResultKey& key) { key.SetDword(kValueRunning, 0); });
    }
}

}  // namespace orvanta
