#pragma once
// The one owning holder of the tree for anything the platform opens and hands
// back as a plain value (a registry key, a DDE instance, a string handle, a
// conversation, a file): whoever holds it closes it, exactly once, when the
// holder goes or is reset, however its scope is left. Move-only.
//
// `Closer` is a small callable, `void operator()(Value) const`, default
// constructible; one that needs the port that opened the value carries a
// pointer to it. Whether a value is owned is the holder's own flag, not a
// reserved value, because some libraries must be told to end even a value
// they never gave out (an instance of 0, a string handle of 0).
#include <utility>

namespace common {

template <typename Value, typename Closer>
class UniqueHandle {
public:
    UniqueHandle() = default;
    // Takes ownership of `value`: `closer` is called on it once.
    explicit UniqueHandle(Value value, Closer closer = Closer())
        : m_value(value), m_closer(std::move(closer)), m_owned(true) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept
        : m_value(other.m_value),
          m_closer(std::move(other.m_closer)),
          m_owned(std::exchange(other.m_owned, false)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_value = other.m_value;
            m_closer = std::move(other.m_closer);
            m_owned = std::exchange(other.m_owned, false);
        }
        return *this;
    }

    Value Get() const { return m_value; }
    bool Owns() const { return m_owned; }

    // Closes the value if one is owned; afterwards nothing is.
    void Reset() {
        if (!m_owned) return;
        m_owned = false;
        m_closer(m_value);
    }

private:
    Value m_value{};
    Closer m_closer{};
    bool m_owned = false;
};

}  // namespace common
