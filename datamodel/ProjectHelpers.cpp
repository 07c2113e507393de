#include "datamodel/ProjectHelpers.h"

#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/os/VbString.h"

#include <exception>

namespace datamodel {
namespace {

std::string& TypeNameStore() {
    static std::string name;
    return name;
}

} // namespace

std::string NewGuidString(const platform::com::Variant& withBraces) {
    const bool braces = platform::com::CBool(withBraces);
    try {
        return platform::com::NewGuidString(braces);
    } catch (const std::exception&) {
        return {};
    }
}

bool IsSameInvokeId(std::string_view idA, std::string_view idB) {
    return !idA.empty() && platform::os::EqualsNoCase(idA, idB);
}

std::string DTMTypeName() {
    return TypeNameStore();
}

void DTMTypeName(std::string value) {
    TypeNameStore() = std::move(value);
}

void UpdateIdentNumber(const clsDataElement& identSelector, clsDataElement& wholeString) {
    const std::string text = platform::com::CStr(wholeString.TransientValue);
    if (platform::os::Len(text) < 48) {
        throw platform::com::ComError::InvalidProcedureCall("UpdateIdentNumber");
    }
    const auto isZero =
        platform::com::VbEqual(identSelector.TransientValue, platform::com::Variant::Integer(0));
    const char* ident = isZero.value_or(false) ? "9740" : "B7D2";
    wholeString.TransientValue =
        platform::com::Variant::String(platform::os::Left(text, 44) + ident + platform::os::Mid(text, 49));
}

} // namespace datamodel
