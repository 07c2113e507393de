// The operating-system version record that the version check reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::os {

// Platform ids of the Windows version record.
constexpr uint32_t verPlatformWin32s = 0;
constexpr uint32_t verPlatformWin32Windows = 1; // Windows 95, 98 and Me
constexpr uint32_t verPlatformWin32NT = 2;

struct OsVersionInfo {
    uint32_t versionInfoSize = 148; // the size of the ANSI record, which the version report shows
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
    std::string csdVersion; // at most 127 characters, as the record's field holds
};

// The version record of the running system, nothing when the system cannot be asked. Linux reports the
// NT platform id (it is not one of the Windows 95 family), the kernel release's first three numbers as
// major, minor and build ("6.1.0-18-amd64" gives 6, 1, 0) and "<system name> <release>" as CSD text.
std::optional<OsVersionInfo> QueryOsVersion();

// The record for a kernel name and release as uname reports them; the release's numbers are read up to
// the first character that is neither a digit nor "."; a missing number is 0.
OsVersionInfo OsVersionFromUname(const std::string& sysname, const std::string& release);

} // namespace platform::os
