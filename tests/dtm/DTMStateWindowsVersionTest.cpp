#include "dtm/clsWindowsVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dtm::clsWindowsVersion;
using platform::os::OsVersionInfo;

clsWindowsVersion Version(uint32_t platform, uint32_t major, uint32_t minor, std::string csd = {}) {
    OsVersionInfo info;
    info.platformId = platform;
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = 2600;
    info.csdVersion = std::move(csd);
    return clsWindowsVersion([info] { return std::optional<OsVersionInfo>(info); });
}

TEST(WindowsVersion, NamesAndFamiliesFollowThePlatformAndVersion) {
    struct Case {
        uint32_t platform, major, minor;
        const char* name;
        bool is9x, isNT;
    };
    const Case cases[] = {
        {0, 3, 10, "Microsoft Win32s ", false, false},
        {1, 4, 0, "Microsoft Windows 95", true, false},
        {1, 4, 10, "Microsoft Windows 98", true, false},
        {1, 4, 90, "Microsoft Windows Me", true, false},
        {1, 4, 20, "", true, false},
        {2, 3, 51, "Microsoft Windows NT", false, true},
        {2, 4, 0, "Microsoft Windows NT", false, true},
        {2, 5, 0, "Microsoft Windows 2000", false, true},
        {2, 5, 1, "Microsoft Windows XP", false, true},
        {2, 5, 2, "Unknown Operating System", false, true},
        {2, 6, 0, "Unknown Operating System", false, true},
        {3, 4, 0, "Unknown Operating System", false, false},
        {7, 5, 1, "Unknown Operating System", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.platform) + " " + std::to_string(c.major) + "." +
                     std::to_string(c.minor));
        const clsWindowsVersion version = Version(c.platform, c.major, c.minor);
        EXPECT_EQ(version.GetOperatingSystemString(), c.name);
        EXPECT_EQ(version.Is_95_98_Or_Me(), c.is9x);
        EXPECT_EQ(version.Is_NT_2000_Or_XP(), c.isNT);
    }
}

TEST(WindowsVersion, ReportJoinsSixLinesAndKeepsTheFixedCSDField) {
    const clsWindowsVersion version = Version(2, 5, 1, "Service Pack 2");
    std::string field = "Service Pack 2";
    field.resize(128, '\0');
    EXPECT_EQ(version.GetCSDVersion(), field);
    EXPECT_EQ(version.GetVersionInfoExStr(),
              "Version Info Size = 148\r\nMajor Version = 5\r\nMinor Version = 1\r\n"
              "Build Number = 2600\r\nPlatform Id = 2\r\nCSD Version = " +
                  field);
    EXPECT_EQ(version.GetMajorVersion(), 5);
    EXPECT_EQ(version.GetMinorVersion(), 1);
    EXPECT_EQ(version.GetBuildNumber(), 2600);
    EXPECT_EQ(version.GetPlatformId(), 2);
}

TEST(WindowsVersion, FailedQueryLeavesZeroRecordAndEmptyReport) {
    const clsWindowsVersion version([] { return std::optional<OsVersionInfo>(); });
    EXPECT_EQ(version.GetVersionInfoExStr(), "");
    EXPECT_EQ(version.GetMajorVersion(), 0);
    EXPECT_EQ(version.GetPlatformId(), 0);
    EXPECT_EQ(version.GetCSDVersion(), std::string(128, '\0'));
    EXPECT_FALSE(version.Is_95_98_Or_Me());
}

TEST(WindowsVersion, RunningSystemIsNeitherWindowsFamilyNorNamedAsWindows) {
    const clsWindowsVersion version;
    EXPECT_FALSE(version.Is_95_98_Or_Me());
    EXPECT_FALSE(version.Is_NT_2000_Or_XP());
    EXPECT_EQ(version.GetOperatingSystemString(), "Unknown Operating System");
    EXPECT_NE(version.GetVersionInfoExStr().find("Platform Id = 3\r\n"), std::string::npos);
}

} // namespace
