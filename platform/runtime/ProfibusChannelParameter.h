// ProfibusChannelParameter: the PROFIBUS attributes of one process-data channel and its channel document.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Plain attributes; the channel holds one for its whole life (the model build fills it, the slave
// parameter set handling rewrites it). The 23 attributes have a fixed order (AttributeName), which the
// document and attribute-wise copies follow; the protected flag is the tenth.
//
// Channel parameter document (docs/REFERENCE.md "Channel parameter document"):
//   <FDT xmlns="x-schema:FDTProfibusDPChannelParameterSchema.xml"
//   xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
//     <FDTChannel protocolId=".." channelName="AI1" ... gsdIdentifier=".."/>    (all 23, in order)
//   </FDT>
class ProfibusChannelParameter : public platform::com::Object {
public:
    std::string ClassName() const override { return "ProfibusChannelParameter"; }

    static constexpr int32_t AttributeCount = 23;
    static constexpr int32_t ProtectedAttribute = 10;
    // The document name of attribute 1..23 ("protocolId", "channelName", ...); "" outside.
    static const char* AttributeName(int32_t index);

    // The attribute's value as a variant (String, Boolean, Long, Integer or Date by attribute), and its
    // setter, which converts with the classic rules (Type mismatch / Overflow on a value that does not
    // fit). Subscript out of range (9) outside 1..23.
    platform::com::Variant Attribute(int32_t index) const;
    void Attribute(int32_t index, const platform::com::Variant& value);
    // Copies one attribute from another object.
    void CopyAttribute(int32_t index, const ProfibusChannelParameter& source);

    // Reads a channel parameter document from the frame (outside input; no DTD): every one of the 23
    // attributes must be present and of its type (Booleans "true"/"false", whole decimal numbers in range,
    // dates as xs:dateTime). False, this object unchanged, otherwise.
    bool ReadXml(const std::string& document, DTMContext& context);
    std::string WriteXml(DTMContext& context) const;

    // 1 protocolId
    std::string ProtocolId;
    // 2 channelName: the channel's name ("AI1", ...); also known as ChannelName.
    std::string Name;
    std::string& ChannelName() { return Name; }
    const std::string& ChannelName() const { return Name; }
    std::string Vendor;          // 3 vendor
    std::string Version;         // 4 version
    platform::com::Variant Date; // 5 date: a Date variant, or Empty
    std::string Descriptor;      // 6 descriptor
    std::string Tag;             // 7 tag
    std::string ChannelId;       // 8 channelId
    int32_t ChannelNumber = 0;   // 9 channelNumber
    bool Protected = false;      // 10 protected
    int32_t ValueChannel = 0;    // 11 valueChannel
    int32_t Direction = 0;       // 12 direction: 0 input, 1 output
    std::string Label;           // 13 label
    bool Extended = false;       // 14 extended
    std::string DataType;        // 15 dataType ("float32", "unsigned8", ...)
    std::string Unit;            // 16 unit (text)
    int16_t AuxIndex = 0;        // 17 auxIndex
    int16_t Slot = 0;            // 18 slot
    int16_t Index = 0;           // 19 index
    int16_t ModuleNumber = 0;    // 20 moduleNumber: the function-block slot 1..3, 0 none
    int16_t BitOffset = 0;       // 21 bitOffset
    int16_t BitLength = 0;       // 22 bitLength
    std::string GsdIdentifier;   // 23 gsdIdentifier: the module's configuration identifier (hex)
};

} // namespace platform::runtime
