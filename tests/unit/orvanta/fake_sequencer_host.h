#pragma once
// A sequencer host that logs what the sequencer asks of the platform, in order,
// together with the requests that reach a scripted driver behind a real
// CDriverLink over FakeDeviceIo. Runs of scroll steps are folded into one
// line ("scroll down x85"). The sequencer's recording goes through the real
// recorder to these sinks, which log each output and hand it on to `sinks`.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "orvanta/core/dialog_values.h"
#include "orvanta/core/driver_link.h"
#include "fake_device_io.h"
#include "fake_outcome_sinks.h"
#include "orvanta/core/little_endian.h"
#include "orvanta/core/request_block.h"
#include "orvanta/core/sequencer_host.h"

namespace orvanta::test {

class FakeSequencerHost : public SequencerClock,
                          public TextPanePort,
                          public MainWindowPort,
                          public RunDialogs,
                          public DriverPort,
                          public OutcomeSinks {
public:
    explicit FakeSequencerHost(RunSettingsRecord& settings) : settings_(settings) {
        io.devices.insert("\\\\.\\modemsim");
        io.driver = [this](std::vector<std::uint8_t>& block) { return Answer(block); };
    }

    // Script.
    FakeDeviceIo io;
    int lineCount = 100;
    unsigned timerIdToGive = 1;
    std::map<std::uint32_t, std::int32_t> startStatus;           // by test id; default 0
    std::map<std::uint32_t, std::int32_t> stopStatus;            // by test id; default 0
    std::map<std::uint32_t, std::int32_t> verdict;               // by test id; default 0
    std::deque<std::pair<bool, std::string>> nameDialogAnswers;  // OK?, typed name
    WindowRect rect{10, 10, 1014, 758};

    // What happened.
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> placements;
    std::vector<std::vector<std::uint8_t>> blocks;
    FakeOutcomeSinks sinks;
    bool timerOn = false;
    std::function<void()> onSleep;  // runs inside every Sleep (a test is under way)
    // The step that fails: when a logged line equals failAt (before folding),
    // std::bad_alloc is thrown right after it is logged, `failures` times.
    std::string failAt;
    int failures = 1;
    // A run that has not ended after this many placements never will: the
    // placement past it throws, as a window system out of resources would.
    std::size_t placementLimit = 1000000;

    SequencerHost Ports() { return {*this, *this, *this, *this, *this, *this}; }

    unsigned SetScrollTimer() override {
        Log("timer on");
        timerOn = timerIdToGive != 0;
        return timerIdToGive;
    }
    void KillScrollTimer() override {
        Log("timer off");
        timerOn = false;
    }
    void Sleep(unsigned ms) override {
        Log("sleep " + std::to_string(ms));
        if (onSleep) onSleep();
    }
    int PaneLineCount() override { return lineCount; }
    void ScrollPaneLine(bool down) override { Log(down ? "scroll down" : "scroll up"); }
    WindowRect MainWindowRect() override { return rect; }
    void PlaceMainWindow(int x, int y, int width, int height) override {
        if (placements.size() >= placementLimit) throw std::length_error("placement limit");
        placements.emplace_back(x, y);
        Log(width == 1004 && height == 748 ? "place" : "place with a wrong size");
    }
    void SetMainCaption(const char* caption) override { Log(std::string("caption ") + caption); }
    void DeleteTextPane() override { Log("delete pane"); }
    void PostQuit() override { Log("quit"); }
    bool ShowDriverNameDialog() override {
        Log("name dialog");
        if (nameDialogAnswers.empty()) return false;
        auto answer = nameDialogAnswers.front();
        nameDialogAnswers.pop_front();
        if (answer.first) StoreDriverNameFromDialog(settings_, answer.second);
        return answer.first;
    }
    void ShowSettingsDialog() override { Log("settings dialog"); }
    std::unique_ptr<CDeviceChannel> MakeDriverLink(const std::string& name) override {
        Log("link " + name);
        return std::make_unique<CDriverLink>(io.Port(), name);
    }
    void ShowResultDialog(const ResultDialogTexts& texts) override {
        Log("result dialog");
        sinks.ShowResultDialog(texts);
    }
    std::unique_ptr<ResultKey> CreateKey(RegistryRoot root, const std::string& subkey) override {
        Log("result key");
        return sinks.CreateKey(root, subkey);
    }
    std::unique_ptr<ResultFile> OpenExistingFileForWrite(const std::string& path) override {
        Log("result file");
        return sinks.OpenExistingFileForWrite(path);
    }

private:
    void Log(const std::string& line) {
        Append(line);
        if (!failAt.empty() && line == failAt && failures > 0) {
            --failures;
            throw std::bad_alloc();
        }
    }

    void Append(const std::string& line) {
        // Fold runs of identical scroll and place lines.
        if (!log.empty() && (line.rfind("scroll", 0) == 0 || line.rfind("place", 0) == 0)) {
            std::string& last = log.back();
            if (last.rfind(line + " x", 0) == 0) {
                const int n = std::stoi(last.substr(line.size() + 2));
                last = line + " x" + std::to_string(n + 1);
                return;
            }
            if (last == line) {
                last = line + " x2";
                return;
            }
        }
        log.push_back(line);
    }

    DriverAnswer Answer(std::vector<std::uint8_t>& block) {
        blocks.push_back(block);
        const wire::DRIVER_REQUEST h = wire::DecodeRequestHeader(block.data());
        const bool start = h.dwCommand == DRV_CMD_START;
        const bool payloadZero = block.size() == 36 && LoadLe32(block.data() + 32) == 0;
        Log(std::string(start ? "START " : "STOP ") + std::to_string(h.dwParam2) +
            (h.dwParam1 == (start ? 1000u : 0u) && h.dwParam3 == 0 && h.dwParam4 == 0 && payloadZero
                 ? ""
                 : " (unexpected fields)"));
        const auto& statuses = start ? startStatus : stopStatus;
        const auto status = statuses.find(h.dwParam2);
        StoreLe32(block.data() + 12,
                  static_cast<std::uint32_t>(status == statuses.end() ? 0 : status->second));
        if (!start) {
            const auto v = verdict.find(h.dwParam2);
            StoreLe32(block.data() + 32, static_cast<std::uint32_t>(v == verdict.end() ? 0 : v->second));
        }
        return {DriverCompletion::Success, static_cast<std::uint32_t>(block.size())};
    }

    RunSettingsRecord& settings_;
};

}  // namespace orvanta::test
