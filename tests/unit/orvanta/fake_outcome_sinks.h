#pragma once
// Outcome sinks over an in-memory registry and file system that behave as
// the platform does: a key is created with every missing parent, a value set
// twice keeps the last one, a file opens only when it exists, writes go
// sequentially from offset 0 and extend the file but never truncate it.
// A call can be made to throw, as the platform or an allocation may.
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "orvanta/core/outcome_recorder.h"

namespace orvanta::test {

class FakeOutcomeSinks : public OutcomeSinks {
public:
    std::vector<std::string> events;  // every call, in order
    std::vector<ResultDialogTexts> dialogs;
    std::map<std::string, std::map<std::string, std::int32_t>> registry;  // "root:subkey" -> values
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool createKeyFails = false;
    int writesBeforeFailure = -1;  // -1: writes never fail
    // The first call whose event starts with this throws std::bad_alloc
    // once it is logged (e.g. "dialog", "set MoveFlag", "write 4@8").
    std::string throwsAt;

    static const char* RootName(RegistryRoot root) {
        switch (root) {
            case RegistryRoot::ClassesRoot:
                return "HKCR";
            case RegistryRoot::CurrentUser:
                return "HKCU";
            case RegistryRoot::LocalMachine:
                return "HKLM";
            case RegistryRoot::Users:
                return "HKU";
            case RegistryRoot::CurrentConfig:
                return "HKCC";
            case RegistryRoot::DynData:
                return "HKDD";
        }
        // Reached only by a value outside the enumerators; having no default label lets the
        // compiler warn about a root that is missing above.
        return "?";
    }

    void ShowResultDialog(const ResultDialogTexts& texts) override {
        Note("dialog");
        dialogs.push_back(texts);
    }

    std::unique_ptr<ResultKey> CreateKey(RegistryRoot root, const std::string& subkey) override {
        Note(std::string("create ") + RootName(root) + ":" + subkey);
        if (createKeyFails) return nullptr;
        return std::make_unique<FakeKey>(*this, std::string(RootName(root)) + ":" + subkey);
    }

    std::unique_ptr<ResultFile> OpenExistingFileForWrite(const std::string& path) override {
        Note("open " + path);
        if (files.count(path) == 0) return nullptr;
        return std::make_unique<FakeFile>(*this, path);
    }

private:
    void Note(const std::string& event) {
        events.push_back(event);
        if (!throwsAt.empty() && event.rfind(throwsAt, 0) == 0) {
            throwsAt.clear();
            throw std::bad_alloc();
        }
    }

    class FakeKey : public ResultKey {
    public:
        FakeKey(FakeOutcomeSinks& sinks, std::string name) : sinks_(sinks), name_(std::move(name)) {
            sinks_.registry[name_];
        }
        ~FakeKey() override { sinks_.events.push_back("close key"); }
        void SetDword(const char* name, std::int32_t value) override {
            sinks_.Note(std::string("set ") + name + "=" + std::to_string(value));
            sinks_.registry[name_][name] = value;
        }

    private:
        FakeOutcomeSinks& sinks_;
        std::string name_;
    };

    class FakeFile : public ResultFile {
    public:
        FakeFile(FakeOutcomeSinks& sinks, std::string path) : sinks_(sinks), path_(std::move(path)) {}
        ~FakeFile() override { sinks_.events.push_back("close file"); }
        bool Write(const std::uint8_t* bytes, std::size_t size) override {
            sinks_.Note("write " + std::to_string(size) + "@" + std::to_string(position_));
            int& budget = sinks_.writesBeforeFailure;
            if (budget == 0) return false;
            if (budget > 0) --budget;
            std::vector<std::uint8_t>& data = sinks_.files[path_];
            if (data.size() < position_ + size) data.resize(position_ + size);
            for (std::size_t i = 0; i < size; ++i) data[position_ + i] = bytes[i];
            position_ += size;
            return true;
        }

    private:
        FakeOutcomeSinks& sinks_;
        std::string path_;
        std::size_t position_ = 0;
    };
};

}  // namespace orvanta::test
