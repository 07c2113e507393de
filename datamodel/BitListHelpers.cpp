#include "datamodel/BitListHelpers.h"

#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"

#include <cmath>

namespace datamodel {
namespace {

using platform::com::Variant;
using platform::com::VarType;

void AppendBits(std::string& list, uint32_t pattern, int width) {
    for (int bit = 0; bit < width; ++bit) {
        if (!list.empty()) {
            list += '|';
        }
        list += ((pattern >> bit) & 1U) != 0 ? '1' : '0';
    }
}

} // namespace

std::string VariantToText(const Variant& value) {
    std::string list;
    switch (value.Type()) {
    case VarType::ByteArray:
        for (uint8_t byte : value.AsBytes()) {
            AppendBits(list, byte, 8);
        }
        break;
    case VarType::Byte:
        AppendBits(list, value.AsByte(), 8);
        break;
    case VarType::Integer:
        AppendBits(list, static_cast<uint16_t>(value.AsInteger()), 16);
        break;
    case VarType::Long:
        AppendBits(list, static_cast<uint32_t>(value.AsLong()), 32);
        break;
    case VarType::Double: {
        double number = value.AsDouble();
        if (number > 2147483647.0) {
            number -= 4294967296.0;
        }
        const int32_t whole = platform::com::CLng(Variant::Double(number)); // Overflow outside 32 bits
        AppendBits(list, static_cast<uint32_t>(whole), 32);
        break;
    }
    default:
        break;
    }
    return list;
}

std::string BitsToEnumTextList(const Variant& value, clsDataElement& element) {
    const std::string bits = VariantToText(value);
    std::string result;
    int32_t index = 0;
    for (std::size_t position = 0; position < bits.size(); position += 2, ++index) {
        if (bits[position] != '1') {
            continue;
        }
        const bool bitEncoding = element.bBitEncoding;
        element.bBitEncoding = false;
        std::string text;
        try {
            text = element.GetStrValueFromIdxList(index);
        } catch (...) {
            element.bBitEncoding = bitEncoding;
            throw;
        }
        element.bBitEncoding = bitEncoding;
        if (!text.empty()) {
            if (!result.empty()) {
                result += '|';
            }
            result += std::to_string(index) + ":" + text;
        }
    }
    return result;
}

} // namespace datamodel
