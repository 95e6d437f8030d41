#include "registry_redirection.h"

#include <cstddef>
#include <vector>

namespace lumbrix_analysis {

namespace {

bool SameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
}

template <std::size_t N>
bool OneOf(const std::string& name, const char* const (&names)[N]) {
    for (const char* candidate : names)
        if (SameName(name, candidate)) return true;
    return false;
}

// The subtrees below a Classes key that each view has on its own.
constexpr const char* kRedirectedBelowClasses[] = {"CLSID", "DirectShow", "Interface", "Media Type",
                                                   "MediaFoundation"};
// The subkeys of HKEY_LOCAL_MACHINE\SOFTWARE that both views share.
constexpr const char* kSharedBelowSoftware[] = {"Clients", "Policies", "RegisteredApplications"};

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('\\', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// `parts` with WOW6432Node put in before index `at`, joined again.
std::string WithNodeAt(const std::vector<std::string>& parts, std::size_t at) {
    std::string joined;
    for (std::size_t i = 0; i <= parts.size(); ++i) {
        if (i == at) joined += std::string(joined.empty() ? "" : "\\") + kWow64Node;
        if (i < parts.size()) joined += (joined.empty() ? "" : "\\") + parts[i];
    }
    return joined;
}

// Below a Classes key at index `classes` of `parts`.
std::optional<std::string> BelowClasses(const std::vector<std::string>& parts, std::size_t classes) {
    if (classes + 1 < parts.size() && OneOf(parts[classes + 1], kRedirectedBelowClasses))
        return WithNodeAt(parts, classes + 1);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RedirectedFor32Bit(const std::string& path) {
    std::string trimmed = path;
    // A trailing backslash names the same key.
    while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
    const std::vector<std::string> parts = Split(trimmed);
    const std::string& root = parts[0];
    if (SameName(root, "HKEY_CLASSES_ROOT")) return BelowClasses(parts, 0);
    if (parts.size() < 2 || !SameName(parts[1], "SOFTWARE")) return std::nullopt;
    if (SameName(root, "HKEY_CURRENT_USER")) {
        if (parts.size() > 2 && SameName(parts[2], "Classes")) return BelowClasses(parts, 2);
        return std::nullopt;
    }
    if (!SameName(root, "HKEY_LOCAL_MACHINE")) return std::nullopt;
    if (parts.size() == 2) return WithNodeAt(parts, 2);
    if (SameName(parts[2], kWow64Node) || OneOf(parts[2], kSharedBelowSoftware)) return std::nullopt;
    if (SameName(parts[2], "Classes")) return BelowClasses(parts, 2);
    return WithNodeAt(parts, 2);
}

}  // namespace lumbrix_analysis
