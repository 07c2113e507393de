#include "platform/com/Guid.h"

#include <uuid/uuid.h>

namespace platform::com {
namespace {

// Namespace of our class ids. It must never change: every stored class id depends on it.
constexpr uuid_t ClassIdNamespace = {0x1b, 0x8e, 0xa2, 0x18, 0xb2, 0x9e, 0x4a, 0x65,
                                     0x85, 0x0c, 0x85, 0x0e, 0x34, 0x41, 0x2f, 0xb0};

std::string ToText(const uuid_t id, bool braces) {
    char text[UUID_STR_LEN];
    uuid_unparse_upper(id, text);
    std::string result;
    result.reserve(38);
    if (braces) {
        result += '{';
    }
    result += text;
    if (braces) {
        result += '}';
    }
    return result;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string NewGuidString(bool braces) {
    uuid_t id;
    uuid_generate(id);
    return ToText(id, braces);
}

std::string NameBasedClassId(std::string_view name, bool braces) {
    uuid_t id;
    uuid_generate_sha1(id, ClassIdNamespace, name.data(), name.size());
    return ToText(id, braces);
}

bool IsGuidText(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') {
            return false;
        }
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace ? text[i] != '-' : !IsHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

std::string NormalizeGuidText(std::string_view text) {
    if (!IsGuidText(text)) {
        return {};
    }
    if (text.size() == 38) {
        text = text.substr(1, 36);
    }
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

} // namespace platform::com
