// DTMDeviceInfo: the identity of the device type an instance serves, with its document and bag forms.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <optional>
#include <string>

namespace platform::runtime {

// A plain, copyable record. The ids are Long variants (Empty while unknown), so that they compare "as
// values" with the ids a connected device reports (CommunicationObject, also Long).
//
// Device-type document (what IDtm_InitNew receives; docs/REFERENCE.md "Device-type document"):
//   <FDT xmlns="x-schema:DTMDeviceTypeSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
//     <fdt:DtmDeviceType manufacturerId="94" deviceTypeId="46290" subDeviceType="Tarvo III" [icon=".."]>
//       <fdt:VersionInformation name="Tarvo3-PA" vendor="Vorelt" version="1.0" date="2004-03-01"/>
//     </fdt:DtmDeviceType>
//   </FDT>
// The installed device-type list is the DTM information file (XmlHelper data folder, "DTMInformation.xml"):
// its FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType elements have the same shape, plus the attributes
// typeDetail1, typeDetail2 and typeDetail3.
class DTMDeviceInfo {
public:
    std::string DeviceTypeName;            // fdt:VersionInformation "name"
    std::string Vendor;                    // fdt:VersionInformation "vendor"
    std::string Version;                   // fdt:VersionInformation "version"
    platform::com::Variant ManufacturerId; // Long 0..65535, or Empty
    platform::com::Variant DeviceTypeId;   // Long 0..65535, or Empty
    std::string SubDeviceType;
    std::string Icon;
    // Values the device-type list supplies; only the runtime reads them.
    platform::com::Variant TypeDetail1;
    platform::com::Variant TypeDetail2;
    platform::com::Variant TypeDetail3;

    // Both ids known (as after an initialisation or a restore).
    bool HasIdentity() const { return !ManufacturerId.IsEmpty() && !DeviceTypeId.IsEmpty(); }

    // Reads a device-type document from the frame (outside input; no DTD). The element is
    // FDT/fdt:DtmDeviceType (or the first of an information document's FDT/DtmInfo/DtmDeviceTypes);
    // manufacturerId and deviceTypeId are required, each a decimal number 0..65535. False, this record
    // unchanged, otherwise. The type details come only from the device-type list.
    bool ParseDeviceType(DTMContext& context, const std::string& document);
    // The installed device type of this record: same ids, and the same sub-device type when this record
    // has one (the first with the ids otherwise). Nothing when the list has none or cannot be read.
    std::optional<DTMDeviceInfo> FindDeviceType(DTMContext& context) const;
    // Copies every field of the other record.
    void Assign(const DTMDeviceInfo& other) { *this = other; }

    // The record's own part of the instance's property bag (names "DTMDeviceInfo.<field>"). A field the
    // bag lacks becomes empty; an id that is no number 0..65535 becomes Empty and the answer false.
    bool ReadFromPropertyBag(platform::com::PropertyBag& bag);
    void WriteToPropertyBag(platform::com::PropertyBag& bag) const;
};

} // namespace platform::runtime
