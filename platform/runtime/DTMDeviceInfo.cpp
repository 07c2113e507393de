#include "platform/runtime/DTMDeviceInfo.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"

namespace platform::runtime {

namespace {

using platform::com::Variant;

std::optional<Variant> IdOf(const platform::xml::XmlNode& node, const char* attribute) {
    const auto text = node.GetAttribute(attribute);
    const auto value = text ? detail::ParseDecimal(*text, 0, 65535) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    return Variant::Long(static_cast<int32_t>(*value));
}

// Reads one fdt:DtmDeviceType element; nothing when its ids are missing or malformed.
std::optional<DTMDeviceInfo> ReadDeviceType(const platform::xml::XmlNode& node, bool withDetails) {
    auto manufacturer = IdOf(node, "manufacturerId");
    auto deviceType = IdOf(node, "deviceTypeId");
    if (!manufacturer || !deviceType) {
        return std::nullopt;
    }
    DTMDeviceInfo info;
    info.ManufacturerId = *manufacturer;
    info.DeviceTypeId = *deviceType;
    info.SubDeviceType = node.GetAttribute("subDeviceType").value_or("");
    info.Icon = node.GetAttribute("icon").value_or("");
    if (const platform::xml::XmlNode version = node.SelectSingleNode("fdt:VersionInformation")) {
        info.DeviceTypeName = version.GetAttribute("name").value_or("");
        info.Vendor = version.GetAttribute("vendor").value_or("");
        info.Version = version.GetAttribute("version").value_or("");
    }
    if (withDetails) {
        auto detail = [&](const char* name) {
            const auto text = node.GetAttribute(name);
            return text ? Variant(*text) : Variant();
        };
        info.TypeDetail1 = detail("typeDetail1");
        info.TypeDetail2 = detail("typeDetail2");
        info.TypeDetail3 = detail("typeDetail3");
    }
    return info;
}

bool SameId(const Variant& a, const Variant& b) {
    return !a.IsEmpty() && !b.IsEmpty() && platform::com::VbCompare(a, b) == 0;
}

constexpr const char* BagPrefix = "DTMDeviceInfo.";

} // namespace

bool DTMDeviceInfo::ParseDeviceType(DTMContext& /*context*/, const std::string& document) {
    auto parsed = detail::ParseFrameDocument(document);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode root = parsed->DocumentElement();
    platform::xml::XmlNode node = root.SelectSingleNode("fdt:DtmDeviceType");
    if (!node) {
        node = root.SelectSingleNode("DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType");
    }
    if (!node) {
        return false;
    }
    auto info = ReadDeviceType(node, false);
    if (!info) {
        return false;
    }
    *this = std::move(*info);
    return true;
}

std::optional<DTMDeviceInfo> DTMDeviceInfo::FindDeviceType(DTMContext& context) const {
    platform::xml::XmlDocument list;
    try {
        list = detail::LoadDataDocument(context, "DTMInformation", "DTMDeviceInfo");
    } catch (const platform::com::ComError&) {
        return std::nullopt;
    }
    std::optional<DTMDeviceInfo> firstWithIds;
    for (const platform::xml::XmlNode& node :
         list.DocumentElement().SelectNodes("DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType")) {
        auto candidate = ReadDeviceType(node, true);
        if (!candidate || !SameId(candidate->ManufacturerId, ManufacturerId) ||
            !SameId(candidate->DeviceTypeId, DeviceTypeId)) {
            continue;
        }
        if (candidate->SubDeviceType == SubDeviceType) {
            return candidate;
        }
        if (SubDeviceType.empty() && !firstWithIds) {
            firstWithIds = std::move(candidate);
        }
    }
    return firstWithIds;
}

bool DTMDeviceInfo::ReadFromPropertyBag(platform::com::PropertyBag& bag) {
    bool good = true;
    auto text = [&](const char* field) {
        const Variant value = bag.ReadProperty(std::string(BagPrefix) + field, Variant(""));
        if (value.Type() != platform::com::VarType::String) {
            good = false;
            return std::string();
        }
        return value.AsString();
    };
    auto id = [&](const char* field) {
        const Variant value = bag.ReadProperty(std::string(BagPrefix) + field, Variant());
        if (value.IsEmpty()) {
            return Variant();
        }
        try {
            if (value.Type() != platform::com::VarType::String && platform::com::IsNumeric(value)) {
                const double number = platform::com::CDbl(value);
                if (number >= 0 && number <= 65535 && number == static_cast<int32_t>(number)) {
                    return Variant::Long(static_cast<int32_t>(number));
                }
            }
        } catch (const platform::com::ComError&) {
        }
        good = false;
        return Variant();
    };
    auto any = [&](const char* field) { return bag.ReadProperty(std::string(BagPrefix) + field, Variant()); };
    DeviceTypeName = text("DeviceTypeName");
    Vendor = text("Vendor");
    Version = text("Version");
    ManufacturerId = id("ManufacturerId");
    DeviceTypeId = id("DeviceTypeId");
    SubDeviceType = text("SubDeviceType");
    Icon = text("Icon");
    TypeDetail1 = any("TypeDetail1");
    TypeDetail2 = any("TypeDetail2");
    TypeDetail3 = any("TypeDetail3");
    return good;
}

void DTMDeviceInfo::WriteToPropertyBag(platform::com::PropertyBag& bag) const {
    auto write = [&](const char* field, const Variant& value) {
        bag.WriteProperty(std::string(BagPrefix) + field, value);
    };
    write("DeviceTypeName", Variant(DeviceTypeName));
    write("Vendor", Variant(Vendor));
    write("Version", Variant(Version));
    write("ManufacturerId", ManufacturerId);
    write("DeviceTypeId", DeviceTypeId);
    write("SubDeviceType", Variant(SubDeviceType));
    write("Icon", Variant(Icon));
    write("TypeDetail1", TypeDetail1);
    write("TypeDetail2", TypeDetail2);
    write("TypeDetail3", TypeDetail3);
}

} // namespace platform::runtime
