#include "platform/runtime/OperationPhase.h"

#include "platform/runtime/DocumentHelpers.h"

#include <array>

namespace platform::runtime {

namespace {

constexpr std::array<const char*, 4> Phases = {"engineering", "commissioning", "operation", "maintenance"};

bool IsPhase(const std::string& text) {
    for (const char* phase : Phases) {
        if (text == phase) {
            return true;
        }
    }
    return false;
}

} // namespace

bool OperationPhase::Parse(const std::string& text, DTMContext& /*context*/) {
    if (text.empty() || IsPhase(text)) {
        m_Phase = text;
        return true;
    }
    auto parsed = detail::ParseFrameDocument(text);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode node = parsed->DocumentElement().SelectSingleNode("OperationPhase");
    const auto phase = node ? node.GetAttribute("phase") : std::nullopt;
    if (!phase || !IsPhase(*phase)) {
        return false;
    }
    m_Phase = *phase;
    return true;
}

} // namespace platform::runtime
