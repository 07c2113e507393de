#include "dtm/clsWindowsVersion.h"

namespace dtm {

clsWindowsVersion::clsWindowsVersion() : clsWindowsVersion(VersionSource(&RunningSystemVersion)) {}

clsWindowsVersion::clsWindowsVersion(const VersionSource& source) {
    const std::optional<platform::os::OsVersionInfo> info = source ? source() : std::nullopt;
    if (!info) {
        return;
    }
    // The record's fields are Longs; values beyond their range wrap as the record's bytes would.
    m_MajorVersion = static_cast<int32_t>(info->majorVersion);
    m_MinorVersion = static_cast<int32_t>(info->minorVersion);
    m_BuildNumber = static_cast<int32_t>(info->buildNumber);
    m_PlatformId = static_cast<int32_t>(info->platformId);
    // The field holds 127 characters and the terminating NUL.
    const std::string csd = info->csdVersion.substr(0, CSDVersionLength - 1);
    m_CSDVersion.replace(0, csd.size(), csd);

    m_Report = "Version Info Size = " + std::to_string(m_Size) + "\r\n" +
               "Major Version = " + std::to_string(m_MajorVersion) + "\r\n" +
               "Minor Version = " + std::to_string(m_MinorVersion) + "\r\n" +
               "Build Number = " + std::to_string(m_BuildNumber) + "\r\n" +
               "Platform Id = " + std::to_string(m_PlatformId) + "\r\n" + "CSD Version = " + m_CSDVersion;
}

std::optional<platform::os::OsVersionInfo> clsWindowsVersion::RunningSystemVersion() {
    std::optional<platform::os::OsVersionInfo> info = platform::os::QueryOsVersion();
    if (info) {
        info->platformId = PlatformIdNotWindows;
    }
    return info;
}

std::string clsWindowsVersion::GetOperatingSystemString() const {
    switch (m_PlatformId) {
    case 0:
        return "Microsoft Win32s ";
    case 1:
        if (m_MajorVersion == 4 && m_MinorVersion == 0) {
            return "Microsoft Windows 95";
        }
        if (m_MajorVersion == 4 && m_MinorVersion == 10) {
            return "Microsoft Windows 98";
        }
        if (m_MajorVersion == 4 && m_MinorVersion == 90) {
            return "Microsoft Windows Me";
        }
        return {};
    case 2:
        if (m_MajorVersion <= 4) {
            return "Microsoft Windows NT";
        }
        if (m_MajorVersion == 5 && m_MinorVersion == 0) {
            return "Microsoft Windows 2000";
        }
        if (m_MajorVersion == 5 && m_MinorVersion == 1) {
            return "Microsoft Windows XP";
        }
        return "Unknown Operating System";
    default:
        // Platform ids 3 and above, and the negative ids a wrapped record could hold.
        return "Unknown Operating System";
    }
}

} // namespace dtm
