#include "platform/os/OsVersion.h"
#include "platform/os/VersionInfo.h"

#include <gtest/gtest.h>
#include <regex>

namespace platform::os {
namespace {

struct UnameCase {
    const char* release;
    uint32_t major, minor, build;
};

TEST(OsVersion, KernelReleaseNumbers) {
    const UnameCase cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.19", 4, 19, 0},
        {"3", 3, 0, 0},
        {"", 0, 0, 0},
        {"x.1.2", 0, 0, 0},
        {"99999999999.1.1", UINT32_MAX, 1, 1},
    };
    for (const UnameCase& c : cases) {
        const OsVersionInfo info = OsVersionFromUname("Linux", c.release);
        EXPECT_EQ(info.majorVersion, c.major) << c.release;
        EXPECT_EQ(info.minorVersion, c.minor) << c.release;
        EXPECT_EQ(info.buildNumber, c.build) << c.release;
        EXPECT_EQ(info.platformId, verPlatformWin32NT);
        EXPECT_EQ(info.csdVersion, std::string("Linux ") + c.release);
    }
    EXPECT_EQ(OsVersionFromUname("Linux", std::string(200, '9')).csdVersion.size(), 127u);
}

// The version check must never take this system for Windows 95, 98 or Me.
TEST(OsVersion, RunningSystemIsNotTheWindows95Family) {
    const auto info = QueryOsVersion();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->versionInfoSize, 148u);
    EXPECT_NE(info->platformId, verPlatformWin32Windows);
    EXPECT_FALSE(info->csdVersion.empty());
}

TEST(VersionInfo, FilledFromTheBuild) {
    const ComponentVersionInfo& info = ComponentVersion();
    EXPECT_EQ(info.title, "Tarvo3-PA DTM");
    EXPECT_EQ(info.companyName, "Vorelt");
    EXPECT_FALSE(info.fileDescription.empty());
    EXPECT_EQ(ComponentVersionText(), std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
                                          std::to_string(info.revision));
    // The data model reads the release date out of the comments by the pattern "####-##-##".
    EXPECT_TRUE(std::regex_search(std::string(info.comments), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")))
        << info.comments;
}

} // namespace
} // namespace platform::os
