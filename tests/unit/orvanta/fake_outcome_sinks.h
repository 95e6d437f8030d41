#pragma once
// Outcome sinks over an in-memory registry and file system that behave as
// the platform does: a key is created with every missing parent, a value set
// twice keeps the last one, a file opens only when it exists, writes go
// sequentially from offset 0 and extend the file but never truncate it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "outcome_recorder.h"

namespace orvanta::test {

class FakeOutcomeSinks : public OutcomeSinks {
public:
    std::vector<std::string> events;  // every call, in order
    std::vector<ResultDialogTexts> dialogs;
    std::map<std::string, std::map<std::string, std::int32_t>> registry;  // "root:subkey" -> values
    std::map<std::string, std::vector<std::uint8_t>> files;
    bool createKeyFails = false;
    int writesBeforeFailure = -1;  // -1: writes never fail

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
        }
        return "?";
    }

    void ShowResultDialog(const ResultDialogTexts& texts) override {
        events.push_back("dialog");
        dialogs.push_back(texts);
    }

    std::optional<RegistryKeyHandle> CreateKey(RegistryRoot root, const std::string& subkey) override {
        events.push_back(std::string("create ") + RootName(root) + ":" + subkey);
        if (createKeyFails) return std::nullopt;
        keys_.push_back(std::string(RootName(root)) + ":" + subkey);
        registry[keys_.back()];
        return static_cast<RegistryKeyHandle>(keys_.size());
    }

    void SetDword(RegistryKeyHandle key, const char* name, std::int32_t value) override {
        events.push_back(std::string("set ") + name + "=" + std::to_string(value));
        registry[keys_.at(key - 1)][name] = value;
    }

    void CloseKey(RegistryKeyHandle) override { events.push_back("close key"); }

    std::optional<ResultFileHandle> OpenExistingFileForWrite(const std::string& path) override {
        events.push_back("open " + path);
        if (files.count(path) == 0) return std::nullopt;
        open_.push_back({path, 0});
        return static_cast<ResultFileHandle>(open_.size());
    }

    bool Write(ResultFileHandle file, const std::uint8_t* bytes, std::size_t size) override {
        OpenFile& f = open_.at(file - 1);
        events.push_back("write " + std::to_string(size) + "@" + std::to_string(f.position));
        if (writesBeforeFailure == 0) return false;
        if (writesBeforeFailure > 0) --writesBeforeFailure;
        std::vector<std::uint8_t>& data = files[f.path];
        if (data.size() < f.position + size) data.resize(f.position + size);
        for (std::size_t i = 0; i < size; ++i) data[f.position + i] = bytes[i];
        f.position += size;
        return true;
    }

    void CloseFile(ResultFileHandle) override { events.push_back("close file"); }

private:
    struct OpenFile {
        std::string path;
        std::size_t position;
    };
    std::vector<std::string> keys_;
    std::vector<OpenFile> open_;
};

}  // namespace orvanta::test
