// The component's version information: title, company, version numbers, comments, file description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::os {

// Filled from the build (the project's version and release date); the same in every instance.
struct ComponentVersionInfo {
    std::string_view title;
    std::string_view companyName;
    std::string_view productName;
    std::string_view fileDescription;
    std::string_view comments; // holds the release date written as "####-##-##"
    int32_t major = 0;
    int32_t minor = 0;
    int32_t revision = 0;
};

const ComponentVersionInfo& ComponentVersion();

// Major, minor and revision joined by "." in decimal, such as "4.2.0".
std::string ComponentVersionText();

} // namespace platform::os
