#pragma once
// CString: the framework's text holder, a thin wrapper over std::string that
// converts to the zero-terminated text the A-functions of Win32 take.
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* text) : m_text(text ? text : "") {}
    CString(std::string text) : m_text(std::move(text)) {}

    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    CString& operator+=(const char* text) {
        m_text += text;
        return *this;
    }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_text + b); }
    bool operator==(const char* other) const { return m_text == other; }

private:
    std::string m_text;
};
