#include "platform/runtime/ProfibusChannelParameter.h"

#include "platform/com/ComError.h"
#include "platform/runtime/DocumentHelpers.h"
#include "platform/runtime/XmlHelper.h"

#include <array>
#include <limits>
#include <vector>

namespace platform::runtime {

namespace {

using platform::com::Variant;

enum class Kind { Text, Long, Integer, Boolean, Date };

struct AttributeRow {
    const char* name;
    Kind kind;
};

// The attribute order of the object and of its document; the protected flag is the tenth.
constexpr std::array<AttributeRow, ProfibusChannelParameter::AttributeCount> Rows = {{
    {"protocolId", Kind::Text},    {"channelName", Kind::Text},
    {"vendor", Kind::Text},        {"version", Kind::Text},
    {"date", Kind::Date},          {"descriptor", Kind::Text},
    {"tag", Kind::Text},           {"channelId", Kind::Text},
    {"channelNumber", Kind::Long}, {"protected", Kind::Boolean},
    {"valueChannel", Kind::Long},  {"direction", Kind::Long},
    {"label", Kind::Text},         {"extended", Kind::Boolean},
    {"dataType", Kind::Text},      {"unit", Kind::Text},
    {"auxIndex", Kind::Integer},   {"slot", Kind::Integer},
    {"index", Kind::Integer},      {"moduleNumber", Kind::Integer},
    {"bitOffset", Kind::Integer},  {"bitLength", Kind::Integer},
    {"gsdIdentifier", Kind::Text},
}};
static_assert(std::string_view(Rows[ProfibusChannelParameter::ProtectedAttribute - 1].name) == "protected");

constexpr const char* Source = "ProfibusChannelParameter";

void CheckIndex(int32_t index) {
    if (index < 1 || index > ProfibusChannelParameter::AttributeCount) {
        throw platform::com::ComError::SubscriptOutOfRange(Source);
    }
}

// The value of an attribute's document text, or nothing when the text is not of the attribute's kind.
std::optional<Variant> FromText(Kind kind, const std::string& text) {
    switch (kind) {
    case Kind::Text:
        return Variant(text);
    case Kind::Long:
        if (auto v = detail::ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max())) {
            return Variant::Long(static_cast<int32_t>(*v));
        }
        return std::nullopt;
    case Kind::Integer:
        if (auto v = detail::ParseDecimal(text, std::numeric_limits<int16_t>::min(),
                                          std::numeric_limits<int16_t>::max())) {
            return Variant::Integer(static_cast<int16_t>(*v));
        }
        return std::nullopt;
    case Kind::Boolean:
        if (auto v = detail::ParseBoolean(text)) {
            return Variant::Boolean(*v);
        }
        return std::nullopt;
    case Kind::Date:
        return detail::ParseDateTime(text);
    }
    return std::nullopt;
}

} // namespace

const char* ProfibusChannelParameter::AttributeName(int32_t index) {
    if (index < 1 || index > AttributeCount) {
        return "";
    }
    return Rows[static_cast<std::size_t>(index - 1)].name;
}

Variant ProfibusChannelParameter::Attribute(int32_t index) const {
    CheckIndex(index);
    switch (index) {
    case 1:
        return Variant(ProtocolId);
    case 2:
        return Variant(Name);
    case 3:
        return Variant(Vendor);
    case 4:
        return Variant(Version);
    case 5:
        return Date;
    case 6:
        return Variant(Descriptor);
    case 7:
        return Variant(Tag);
    case 8:
        return Variant(ChannelId);
    case 9:
        return Variant::Long(ChannelNumber);
    case 10:
        return Variant::Boolean(Protected);
    case 11:
        return Variant::Long(ValueChannel);
    case 12:
        return Variant::Long(Direction);
    case 13:
        return Variant(Label);
    case 14:
        return Variant::Boolean(Extended);
    case 15:
        return Variant(DataType);
    case 16:
        return Variant(Unit);
    case 17:
        return Variant::Integer(AuxIndex);
    case 18:
        return Variant::Integer(Slot);
    case 19:
        return Variant::Integer(Index);
    case 20:
        return Variant::Integer(ModuleNumber);
    case 21:
        return Variant::Integer(BitOffset);
    case 22:
        return Variant::Integer(BitLength);
    default:
        return Variant(GsdIdentifier);
    }
}

void ProfibusChannelParameter::Attribute(int32_t index, const Variant& value) {
    CheckIndex(index);
    using platform::com::CBool;
    using platform::com::CInt;
    using platform::com::CLng;
    using platform::com::CStr;
    switch (index) {
    case 1:
        ProtocolId = CStr(value);
        break;
    case 2:
        Name = CStr(value);
        break;
    case 3:
        Vendor = CStr(value);
        break;
    case 4:
        Version = CStr(value);
        break;
    case 5:
        Date = value.IsEmpty() ? Variant() : platform::com::CDate(value);
        break;
    case 6:
        Descriptor = CStr(value);
        break;
    case 7:
        Tag = CStr(value);
        break;
    case 8:
        ChannelId = CStr(value);
        break;
    case 9:
        ChannelNumber = CLng(value);
        break;
    case 10:
        Protected = CBool(value);
        break;
    case 11:
        ValueChannel = CLng(value);
        break;
    case 12:
        Direction = CLng(value);
        break;
    case 13:
        Label = CStr(value);
        break;
    case 14:
        Extended = CBool(value);
        break;
    case 15:
        DataType = CStr(value);
        break;
    case 16:
        Unit = CStr(value);
        break;
    case 17:
        AuxIndex = CInt(value);
        break;
    case 18:
        Slot = CInt(value);
        break;
    case 19:
        Index = CInt(value);
        break;
    case 20:
        ModuleNumber = CInt(value);
        break;
    case 21:
        BitOffset = CInt(value);
        break;
    case 22:
        BitLength = CInt(value);
        break;
    default:
        GsdIdentifier = CStr(value);
        break;
    }
}

void ProfibusChannelParameter::CopyAttribute(int32_t index, const ProfibusChannelParameter& source) {
    Attribute(index, source.Attribute(index));
}

bool ProfibusChannelParameter::ReadXml(const std::string& document, DTMContext& /*context*/) {
    auto parsed = detail::ParseFrameDocument(document);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode channel = parsed->DocumentElement().SelectSingleNode("FDTChannel");
    if (!channel) {
        return false;
    }
    std::vector<Variant> values;
    values.reserve(AttributeCount);
    for (const AttributeRow& row : Rows) {
        const auto text = channel.GetAttribute(row.name);
        auto value = text ? FromText(row.kind, *text) : std::nullopt;
        if (!value) {
            return false;
        }
        values.push_back(std::move(*value));
    }
    for (int32_t i = 1; i <= AttributeCount; ++i) {
        Attribute(i, values[static_cast<std::size_t>(i - 1)]);
    }
    return true;
}

std::string ProfibusChannelParameter::WriteXml(DTMContext& /*context*/) const {
    platform::xml::XmlDocument document = detail::NewFdtDocument("FDTProfibusDPChannelParameterSchema.xml");
    platform::xml::XmlNode channel = document.DocumentElement().AppendElement("FDTChannel");
    for (int32_t i = 1; i <= AttributeCount; ++i) {
        channel.SetAttribute(AttributeName(i), XmlHelper::VariantToXmlText(Attribute(i)));
    }
    return detail::DocumentText(document);
}

} // namespace platform::runtime
