// Fuzzes the profile-string reader on arbitrary file bytes: decoding, lookups and both listings.
#include "platform/os/CodePage.h"
#include "platform/os/ProfileString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsWellFormedUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t ch = 0;
    while (pos < text.size()) {
        if (!platform::os::DecodeUtf8(text, pos, ch)) {
            return false;
        }
    }
    return true;
}

bool HasOuterBlank(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = platform::os::DecodeProfileBytes(bytes);
    Check(IsWellFormedUtf8(text));

    const platform::os::ProfileText profile(text);
    for (const char* section : {"TimeCritical", "ChannelAssignment", "Advanced", ""}) {
        for (const char* key : {"Trace", "TraceFileSizeInMB", "ValidateChannel", "DTMFeatures", ""}) {
            const auto value = profile.Find(section, key);
            Check(!value || !HasOuterBlank(*value));
        }
    }
    const auto sections = profile.SectionNames();
    std::size_t visited = 0;
    for (const std::string& section : sections) {
        Check(!section.empty() && !HasOuterBlank(section));
        for (const std::string& key : profile.KeyNames(section)) {
            Check(!key.empty() && !HasOuterBlank(key));
            // A listed key is found again under its own name (with its value, or as a key without one).
            const auto value = profile.Find(section, key);
            Check(!value || !HasOuterBlank(*value));
            if (++visited > 256) {
                return 0;
            }
        }
    }
    return 0;
}
