#include "datamodel/ParamStatusIcons.h"

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/BitListHelpers.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/CommonControls.h"

#include <vector>

namespace datamodel {

using platform::com::Variant;
using platform::com::VarType;

namespace {

std::vector<std::string> SplitEntries(std::string_view list) {
    std::vector<std::string> entries;
    if (list.empty()) {
        return entries;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = list.find('|', start);
        entries.emplace_back(
            list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) {
            return entries;
        }
        start = bar + 1;
    }
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string list;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            list += '|';
        }
        list += entries[i];
    }
    return list;
}

bool IsSetEntry(const std::string& entry) {
    const Variant text(entry);
    return platform::com::IsNumeric(text) && !entry.empty() && platform::com::CDbl(text) != 0;
}

platform::ui::PicturePtr PictureOf(const platform::ui::ImageList* images, std::string_view key) {
    if (images == nullptr || !images->ListImages().Exists(key)) {
        return nullptr;
    }
    return images->Picture(key);
}

// A range bound in the unit the element shows: ranges are stated in the initial unit.
std::string BoundText(const Variant& bound, const clsDataElement& element,
                      platform::runtime::DTMContext& context) {
    if (bound.IsEmpty()) {
        return {};
    }
    const int32_t from = element.nInitUnit;
    const int32_t to = element.nTransientUnit;
    if (from == to || from == eucUnknown || to == eucUnknown) {
        return platform::com::CStr(bound);
    }
    const double converted = UnitTableOf(context).CalculateUnitValue(platform::com::CDbl(bound), from, to);
    return platform::com::CStr(Variant::Double(converted));
}

bool IsZeroValue(const Variant& value) {
    if (value.Type() == VarType::ByteArray) {
        const auto& bytes = value.AsBytes();
        if (bytes.empty()) {
            return false;
        }
        for (const uint8_t byte : bytes) {
            if (byte != 0) {
                return false;
            }
        }
        return true;
    }
    return value.IsNumber() && platform::com::CDbl(value) == 0;
}

} // namespace

std::string GetDictionaryText(platform::runtime::DTMContext& context, std::string_view key) {
    const std::string name(key);
    const Variant text = context.Dictionary().GetValue("keys", name, "text");
    return text.IsEmpty() ? name : platform::com::CStr(text);
}

void UpdateParamStatusIcon(platform::controls::ctlParameter& control, const platform::ui::ImageList* images,
                           const clsDataElement& element, platform::runtime::DTMContext& context) {
    const int32_t flags = element.StatusFlags();
    std::string key;
    std::string toolTip;
    bool rangeError = false;
    if (flags & sfCommErrorMask) {
        key = "CommErr";
        toolTip = GetDictionaryText(context, "paramicon_CommErr");
    } else if (flags & sfTransErrorMask) {
        key = "AnyErr";
        toolTip = !element.CmdErr.empty() ? element.CmdErr : GetDictionaryText(context, "paramicon_AnyErr");
    } else if ((flags & sfInputErrorMask) == sfOutOfRange) {
        // The field holds a code: 0x5000 and 0x6000 share the bit 0x4000 but are no range errors.
        key = "RangeErr";
        toolTip = GetDictionaryText(context, "paramicon_RangeErr");
        rangeError = true;
    } else if (flags & sfInputErrorMask) {
        key = "InputErr";
        toolTip = GetDictionaryText(context, "paramicon_InputErr");
    } else if (flags & sfRuntime) {
        key = "Needed";
        toolTip = GetDictionaryText(context, "paramicon_Needed");
    } else if (flags & sfChanged) {
        key = "Changed";
        toolTip = GetDictionaryText(context, "paramicon_Changed");
    } else if (flags & sfDynamic) {
        const platform::ui::PicturePtr first = PictureOf(images, "Dynamic1");
        key = first && control.StatusIcon() == first ? "Dynamic2" : "Dynamic1";
        toolTip = GetDictionaryText(context, "paramicon_Dynamic");
    } else if (element.ParamOptional()) {
        key = "OptionalParam";
        toolTip = GetDictionaryText(context, "paramicon_Optional");
    } else if (element.RequiredUserLevel > context.User().UserLevel) {
        key = "Locked";
        toolTip = GetDictionaryText(context, "paramicon_Locked");
    } else if (control.ControlType() == ctDeviceCommand) {
        key.clear();
    } else if (element.DeviceValue.IsEmpty() && element.PersistentValue.IsEmpty()) {
        key = "Initial";
        toolTip = GetDictionaryText(context, "paramicon_Initial");
    } else if (element.PersistentValue.IsEmpty()) {
        key = "OnlineValue";
        toolTip = GetDictionaryText(context, "paramicon_OnlineValue");
    } else {
        key = "SavedValue";
        toolTip = GetDictionaryText(context, "paramicon_Saved");
    }
    control.IconToolTip(toolTip);
    if (rangeError) {
        Variant minValue;
        Variant maxValue;
        for (int32_t i = 0; element.GetRange(i, minValue, maxValue); ++i) {
            control.IconToolTip(control.IconToolTip() + ", " + BoundText(minValue, element, context) + ".." +
                                BoundText(maxValue, element, context));
        }
    }
    control.StatusIcon(PictureOf(images, key.empty() ? "Blank" : key));
}

int32_t NoneSetEntry(clsDataElement& element) {
    int32_t width = -1;
    switch (element.ValueType) {
    case vtByteArray:
        width = 8 * element.ValueTypeLength;
        break;
    case vtUnsigned8:
        width = 8;
        break;
    case vtUnsigned16:
    case vtInteger16:
        width = 16;
        break;
    case vtUnsigned24:
    case vtInteger24:
    case vtInteger32:
        width = 32;
        break;
    default:
        return -1;
    }
    if (width < 0) {
        return -1;
    }
    // With bit encoding on, the value-list read answers the list of all set bits for any number, so every
    // element with entries would seem to name a none-set state.
    const bool bitEncoding = element.bBitEncoding;
    element.bBitEncoding = false;
    std::string text;
    try {
        text = element.GetStrValueFromIdxList(width);
    } catch (...) {
        element.bBitEncoding = bitEncoding;
        throw;
    }
    element.bBitEncoding = bitEncoding;
    return text.empty() ? -1 : width;
}

std::string BuildBitListValue(clsDataElement& element) {
    const std::string list = VariantToText(element.TransientValue);
    if (list.empty() || element.ControlType() != ctBitList) {
        return list;
    }
    if (IsZeroValue(element.TransientValue)) {
        const int32_t none = NoneSetEntry(element);
        if (none >= 0) {
            return SetBitListEntry(list, none, true);
        }
    }
    return list;
}

Variant BitListToValue(std::string_view list, clsDataElement& element) {
    std::string entries(list);
    const int32_t none = NoneSetEntry(element);
    if (none >= 0) {
        entries = DropLastListEntry(SetBitListEntry(entries, none, false));
    }
    return BitListToTypedValue(entries, element.ValueType, element.ValueTypeLength);
}

Variant BitListToTypedValue(std::string_view list, int32_t valueType, int32_t length) {
    const std::vector<std::string> entries = SplitEntries(list);
    if (valueType == vtByteArray) {
        if (entries.empty()) {
            return Variant();
        }
        const std::size_t needed = (entries.size() + 7) / 8;
        std::vector<uint8_t> bytes(
            std::max<std::size_t>(needed, length > 0 ? static_cast<std::size_t>(length) : 0), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (IsSetEntry(entries[i])) {
                bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (1U << (i % 8)));
            }
        }
        return Variant::ByteArray(std::move(bytes));
    }
    uint32_t word = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (IsSetEntry(entries[i])) {
            word |= 1U << (i < 31 ? i : 31);
        }
    }
    switch (valueType) {
    case vtUnsigned8:
        return word <= 0xFF ? Variant::Byte(static_cast<uint8_t>(word)) : Variant::Null();
    case vtUnsigned16:
    case vtUnsigned24:
    case vtInteger24:
    case vtInteger32:
        return Variant::Long(static_cast<int32_t>(word));
    case vtInteger16:
        return word <= 0xFFFF ? Variant::Integer(static_cast<int16_t>(static_cast<uint16_t>(word)))
                              : Variant::Null();
    case vtUnsigned32:
        return Variant::Double(static_cast<double>(word));
    default:
        return Variant::Null();
    }
}

std::string SetBitListEntry(std::string_view list, int32_t index, bool value) {
    if (index < 0) {
        throw platform::com::ComError::InvalidProcedureCall("SetBitListEntry");
    }
    std::vector<std::string> entries = SplitEntries(list);
    if (static_cast<std::size_t>(index) >= entries.size()) {
        entries.resize(static_cast<std::size_t>(index) + 1);
    }
    entries[static_cast<std::size_t>(index)] = value ? "1" : "";
    return JoinEntries(entries);
}

std::string DropLastListEntry(std::string_view list) {
    const std::size_t bar = list.rfind('|');
    return bar == std::string_view::npos ? std::string() : std::string(list.substr(0, bar));
}

} // namespace datamodel
