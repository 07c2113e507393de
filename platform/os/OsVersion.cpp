#include "platform/os/OsVersion.h"

#include <sys/utsname.h>

namespace platform::os {

namespace {

// The number at `pos` (0 when there is none), leaving `pos` after the "." that follows it.
uint32_t NextNumber(const std::string& text, std::size_t& pos) {
    uint64_t value = 0;
    bool any = false;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        if (value > UINT32_MAX) {
            value = UINT32_MAX;
        }
        any = true;
        ++pos;
    }
    if (any && pos < text.size() && text[pos] == '.') {
        ++pos;
    } else {
        pos = text.size(); // the numbers end here
    }
    return static_cast<uint32_t>(value);
}

} // namespace

OsVersionInfo OsVersionFromUname(const std::string& sysname, const std::string& release) {
    OsVersionInfo info;
    info.platformId = verPlatformWin32NT;
    std::size_t pos = 0;
    info.majorVersion = NextNumber(release, pos);
    info.minorVersion = NextNumber(release, pos);
    info.buildNumber = NextNumber(release, pos);
    info.csdVersion = (sysname + " " + release).substr(0, 127);
    return info;
}

std::optional<OsVersionInfo> QueryOsVersion() {
    struct utsname names {};
    if (::uname(&names) != 0) {
        return std::nullopt;
    }
    return OsVersionFromUname(names.sysname, names.release);
}

} // namespace platform::os
