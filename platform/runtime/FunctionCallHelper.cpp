#include "platform/runtime/FunctionCallHelper.h"

#include "platform/runtime/DocumentHelpers.h"

#include <limits>

namespace platform::runtime {

bool FunctionCallHelper::Parse(const std::string& document, DTMContext& /*context*/) {
    auto parsed = detail::ParseFrameDocument(document);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode call = parsed->DocumentElement().SelectSingleNode("FunctionCall");
    if (!call) {
        return false;
    }
    const auto idText = call.GetAttribute("functionId");
    const auto id = idText ? detail::ParseDecimal(*idText, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max())
                           : std::nullopt;
    if (!id) {
        return false;
    }
    m_FunctionId = static_cast<int32_t>(*id);
    const auto argument = call.GetAttribute("argument");
    m_Argument = argument ? platform::com::Variant(*argument) : platform::com::Variant();
    return true;
}

std::string FunctionCallHelper::BuildFunctionCall(DTMContext& /*context*/) const {
    platform::xml::XmlDocument document = detail::NewFdtDocument("DTMFunctionCallSchema.xml");
    platform::xml::XmlNode call = document.DocumentElement().AppendElement("FunctionCall");
    call.SetAttribute("functionId", std::to_string(m_FunctionId));
    if (!m_Argument.IsEmpty()) {
        call.SetAttribute("argument", platform::com::CStr(m_Argument));
    }
    return detail::DocumentText(document);
}

} // namespace platform::runtime
