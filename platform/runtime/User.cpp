#include "platform/runtime/User.h"

#include "platform/runtime/DocumentHelpers.h"

#include <array>

namespace platform::runtime {

namespace {

constexpr std::array<const char*, 6> LevelNames = {"observer",         "operator",      "maintenance",
                                                   "planningEngineer", "administrator", "OEMService"};

std::optional<int32_t> LevelOf(const std::string& text) {
    for (std::size_t i = 0; i < LevelNames.size(); ++i) {
        if (text == LevelNames[i]) {
            return static_cast<int32_t>(i + 1);
        }
    }
    if (auto level = detail::ParseDecimal(text, 1, 6)) {
        return static_cast<int32_t>(*level);
    }
    return std::nullopt;
}

} // namespace

bool User::Config(const std::string& userInformation, DTMContext& /*context*/) {
    auto parsed = detail::ParseFrameDocument(userInformation);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode node = parsed->DocumentElement().SelectSingleNode("UserInformation");
    const auto levelText = node ? node.GetAttribute("userLevel") : std::nullopt;
    const auto level = levelText ? LevelOf(*levelText) : std::nullopt;
    if (!level) {
        return false;
    }
    UserLevel = *level;
    UserName = node.GetAttribute("userName").value_or("");
    return true;
}

} // namespace platform::runtime
