#include "datamodel/IniHelpers.h"

#include "platform/os/Paths.h"
#include "platform/os/ProfileString.h"
#include "platform/runtime/DTMContext.h"

namespace datamodel {
namespace {

constexpr std::string_view IniRelativePath = "\\Resources\\DTM.ini";

std::string NulList(const std::vector<std::string>& names) {
    if (names.empty()) {
        return {};
    }
    std::string list;
    for (const auto& name : names) {
        list += name;
        list += '\0';
    }
    list += '\0';
    return list;
}

} // namespace

std::string DTMIniFile(platform::runtime::DTMContext& context) {
    return platform::os::JoinPath(context.InstallFolder(), IniRelativePath);
}

std::string DTMIniFile() {
    return platform::os::InstallPath(IniRelativePath);
}

std::string ReadIniString(const std::string& fileName, std::optional<std::string_view> section,
                          std::optional<std::string_view> key) {
    if (!section) {
        return NulList(platform::os::GetProfileSectionNames(fileName));
    }
    if (!key) {
        return NulList(platform::os::GetProfileKeyNames(fileName, *section));
    }
    return platform::os::GetProfileString(fileName, *section, *key, {});
}

void SplitAtNul(std::string_view text, std::vector<std::string>& items) {
    items.assign(1, std::string{});
    std::size_t position = 0;
    bool found = false;
    while (position < text.size()) {
        const std::size_t nul = text.find('\0', position);
        if (nul == std::string_view::npos || nul == position) {
            break;
        }
        if (!found) {
            items.clear();
            found = true;
        }
        items.emplace_back(text.substr(position, nul - position));
        position = nul + 1;
    }
}

} // namespace datamodel
