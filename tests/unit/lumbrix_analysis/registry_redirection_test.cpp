// Which keys the 32-bit view of 64-bit Windows reaches elsewhere, and where.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/lumbrix_analysis/registry_redirection.h"

namespace {

TEST(RegistryRedirection, KeysBelowSoftwareGoBelowWow6432NodeAndSharedKeysStay) {
    struct Case {
        int line;
        std::string path;
        std::optional<std::string> redirected;
    };
    const Case cases[] = {
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Vendor\\App",
         "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Vendor\\App"},
        // Key names compare without regard to case; the spelling given is kept.
        {__LINE__, "HKEY_LOCAL_MACHINE\\sOfTwArE\\v", "HKEY_LOCAL_MACHINE\\sOfTwArE\\WOW6432Node\\v"},
        {__LINE__, "HKEY_LOCAL_MACHINE\\SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node"},
        {__LINE__, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\",
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor"},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{1}",
         "HKEY_LOCAL_MACHINE\\Software\\Classes\\WOW6432Node\\CLSID\\{1}"},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Classes\\media type",
         "HKEY_LOCAL_MACHINE\\Software\\Classes\\WOW6432Node\\media type"},
        {__LINE__, "HKEY_CLASSES_ROOT\\Interface\\{2}", "HKEY_CLASSES_ROOT\\WOW6432Node\\Interface\\{2}"},
        {__LINE__, "HKEY_CURRENT_USER\\Software\\Classes\\MediaFoundation\\x",
         "HKEY_CURRENT_USER\\Software\\Classes\\WOW6432Node\\MediaFoundation\\x"},
        // Shared by both views.
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Classes\\.txt", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Classes", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Classes\\AppID\\{3}", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Policies\\Vendor", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\RegisteredApplications", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Vendor", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\modem", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE", std::nullopt},
        {__LINE__, "HKEY_LOCAL_MACHINE\\Softwarex\\Vendor", std::nullopt},
        {__LINE__, "HKEY_CURRENT_USER\\Software\\Vendor", std::nullopt},
        {__LINE__, "HKEY_CURRENT_USER\\Software\\Classes\\.txt", std::nullopt},
        {__LINE__, "HKEY_CLASSES_ROOT\\.txt", std::nullopt},
        {__LINE__, "HKEY_CLASSES_ROOT", std::nullopt},
        {__LINE__, "HKEY_USERS\\.DEFAULT\\Software\\Vendor", std::nullopt},
        {__LINE__, "HKEY_CURRENT_CONFIG\\Software\\Vendor", std::nullopt},
        {__LINE__, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        EXPECT_EQ(lumbrix_analysis::RedirectedFor32Bit(c.path), c.redirected);
    }
}

}  // namespace
