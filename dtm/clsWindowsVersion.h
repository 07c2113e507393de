// clsWindowsVersion: the operating-system version record and the names of the Windows versions it stands for.
#pragma once

#include "platform/os/OsVersion.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dtm {

// Filled once at construction from a version source; every method reads that record. A source that answers
// nothing is a failed query: the record stays zero but for its size, the report is "" and the system is not
// one of Windows 95, 98 or Me.
class clsWindowsVersion {
public:
    // Answers the version record, or nothing when the system cannot be asked.
    using VersionSource = std::function<std::optional<platform::os::OsVersionInfo>()>;

    // The size of the ANSI version record, which the report shows.
    static constexpr int32_t RecordSize = 148;
    // Characters of the record's CSD version field; the field is padded with NUL characters.
    static constexpr std::size_t CSDVersionLength = 128;
    // The platform id that the running system's source reports on a system that is no Windows: past the
    // Windows platforms, so the name is "Unknown Operating System" and neither family test holds.
    static constexpr uint32_t PlatformIdNotWindows = 3;

    // The running system (RunningSystemVersion).
    clsWindowsVersion();
    explicit clsWindowsVersion(const VersionSource& source);

    // The version record of the running system. This is not Windows: the kernel's numbers and name are
    // kept for the report, the platform id is PlatformIdNotWindows, so kernel numbers are never read as
    // Windows NT versions.
    static std::optional<platform::os::OsVersionInfo> RunningSystemVersion();

    // "Version Info Size = ", "Major Version = ", "Minor Version = ", "Build Number = ", "Platform Id = ",
    // "CSD Version = " lines joined by CR LF; "" when the query failed.
    std::string GetVersionInfoExStr() const { return m_Report; }
    int32_t GetMajorVersion() const { return m_MajorVersion; }
    int32_t GetMinorVersion() const { return m_MinorVersion; }
    int32_t GetBuildNumber() const { return m_BuildNumber; }
    int32_t GetPlatformId() const { return m_PlatformId; }
    // The 128-character CSD version field as stored (the text, then NUL characters).
    std::string GetCSDVersion() const { return m_CSDVersion; }
    std::string GetOperatingSystemString() const;
    bool Is_NT_2000_Or_XP() const { return m_PlatformId == 2; }
    bool Is_95_98_Or_Me() const { return m_PlatformId == 1; }

private:
    int32_t m_Size = RecordSize;
    int32_t m_MajorVersion = 0;
    int32_t m_MinorVersion = 0;
    int32_t m_BuildNumber = 0;
    int32_t m_PlatformId = 0;
    std::string m_CSDVersion = std::string(CSDVersionLength, '\0');
    std::string m_Report;
};

} // namespace dtm
