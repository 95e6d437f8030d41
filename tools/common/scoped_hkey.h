#pragma once
// A registry key the tools open themselves: closed when the holder goes.
#include <windows.h>

namespace tools {

class ScopedHkey {
public:
    ScopedHkey() = default;
    ~ScopedHkey() {
        if (m_key != nullptr) ::RegCloseKey(m_key);
    }
    ScopedHkey(const ScopedHkey&) = delete;
    ScopedHkey& operator=(const ScopedHkey&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace tools
