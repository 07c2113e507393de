// clsDataElement: one parameter of the device model (value, units, flags, ranges, value lists, persistence).
#pragma once

#include "datamodel/DataElementTypes.h"
#include "platform/com/Variant.h"
#include "platform/runtime/IPrivateDataElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace blocks::units {
class clsPROFIBUSProfil3Units;
}

namespace datamodel {

// The capability through which an element reaches the model's unit table: the data model registered with
// the parameter container implements it. An element whose container has no such model cannot name or
// convert units and raises "Object variable or With block variable not set" (91) when it must.
class IUnitTableProvider {
public:
    virtual ~IUnitTableProvider() = default;
    virtual blocks::units::clsPROFIBUSProfil3Units& PROFIBUSProfil3Units() = 0;
};

// The unit table of the instance's model; error 91 when the container's model does not provide one.
blocks::units::clsPROFIBUSProfil3Units& UnitTableOf(platform::runtime::DTMContext& context);

// One device parameter, record node ("MODE_BLK/"), record member ("MODE_BLK/Actual") or internal value
// ("~/DataStatus"). Plain properties are public fields; the flag word, the ranges and the control type are
// reached through the operations below. The parameter container holds elements as shared pointers.
class clsDataElement : public platform::runtime::IPrivateDataElement {
public:
    using Variant = platform::com::Variant;
    using DTMContext = platform::runtime::DTMContext;

    clsDataElement() = default;

    // ---- Plain properties ------------------------------------------------------------------------------
    std::string Name;
    int32_t ValueType = vtRecord;
    int32_t ValueTypeLength = -1;
    std::string ValueFormat;
    int32_t ElementMode = 0;
    std::string ValueList;
    Variant ValueLists;
    std::string IconList;
    std::string Label;
    std::string Description;
    std::string Help;
    int32_t RequiredUserLevel = 1;
    int16_t Slot = -1;
    int16_t index = -1;
    ProfibusBlockFlags BlockType = pbfNoneBlock;
    int16_t BlockNumber = -1;
    int16_t RelIndex = -1;
    int16_t DataPosition = -1;
    bool bPackedCoding = false;
    bool bBitEncoding = false;
    uint8_t AccessMask = 255;
    bool RawByteOrder = false;
    Variant TransientValue;
    Variant PersistentValue;
    Variant DeviceValue;
    Variant InitialValue;
    int16_t nTransientUnit = 0;
    int16_t nInitUnit = 0;
    int16_t nDeviceUnit = 0;
    int16_t nPersistentUnit = 0;
    int16_t nConstantUnit = 0;
    uint8_t nParamIndex = 0;
    int16_t DeviceStatus = 0;
    std::string CmdErrList;
    std::string CmdErr;
    int32_t NestProcessLevel = 0;
    int16_t DynamicCounter = 0;
    bool ExtraAccess = false;

    // ---- Flag word -------------------------------------------------------------------------------------
    // Reads hide and writes keep the protected group 0x0F000000; only Validity and ParamOptional change it.
    int32_t StatusFlags() const;
    void StatusFlags(int32_t value);
    void SetStatusFlag(int32_t flags);
    void ClearStatusFlag(int32_t flags);
    bool Validity() const;
    void Validity(bool value);
    bool ParamOptional() const;
    void ParamOptional(bool value);
    bool ParamDynamic() const;
    void ParamDynamic(bool value);

    int32_t ControlType() const { return m_ControlType; }
    void ControlType(int32_t value) { m_ControlType = value; }

    // ---- Ranges ----------------------------------------------------------------------------------------
    // True when range rangeIndex has a bound; both bounds come back Empty for a range that does not exist.
    bool GetRange(int32_t rangeIndex, Variant& minValue, Variant& maxValue) const;
    // Two Empty bounds remove the range: later ranges move down one place. A negative index is ignored.
    void SetRange(int32_t rangeIndex, const Variant& minValue, const Variant& maxValue);

    // ---- Value checks ----------------------------------------------------------------------------------
    // aValue in the element's value type; Empty for Empty (and for records), Null when it does not convert.
    Variant GetTypedValue(const Variant& aValue) const;
    // 0 or one input-error code (0x2000, 0x4000, 0x5000, 0x6000) for a candidate value. Ranges are stated
    // in nInitUnit, so a value in another transient unit is converted before the range walk; a failed
    // conversion raises.
    int32_t CalcParamErrorFlags(DTMContext& context, const Variant& aValue) const;
    // 4 (changed) when newValue differs from the reference value (persistent, else device, else initial)
    // or from its unit, else 0.
    int32_t CalcParamStatusFlags(DTMContext& context, const Variant& newValue) const;

    // ---- Unit ------------------------------------------------------------------------------------------
    // The unit table's text of nTransientUnit, "#" and the code when the table has none, "" for no unit.
    std::string UnitString(DTMContext& context) const;
    // "#" and a code sets that code (Type mismatch (13) when no whole number follows, Overflow (6) beyond
    // 16 bits, the unit unchanged then); a unit text sets its code, the current one when it carries the
    // text (also "" for no unit), 0 when no unit does. The values are not converted.
    void UnitString(DTMContext& context, std::string_view text);

    // The record node a member belongs to ("PHYS/MODE_BLK/Actual" -> "PHYS/MODE_BLK/"), or nullptr.
    std::shared_ptr<clsDataElement> GetParentParameter(const platform::runtime::Parameters& parameters) const;

    // ---- Value lists -----------------------------------------------------------------------------------
    std::string GetStrValueFromIdxList(int32_t aIndex) const;
    // Gives the entry aIndex of ValueList the text replaceString; no entry, no change.
    void SetStrValueFromIdxList(int32_t aIndex, std::string_view replaceString);
    std::string GetStrCommandErrorFromIndex(int32_t aIndex) const;
    // Turns the key "none" of ValueList into the number of bits of the value type.
    void ReplaceValueListEntries();
    // The value list numbered index out of ValueLists ("1:{0:a|1:b}2:{0:c}"), "" when there is none.
    // Type mismatch (13) when a list number before it is no number, Invalid procedure call (5) when the
    // selected list has no closing "}".
    std::string GetValueLists(int32_t index) const;

    // ---- IPrivateDataElement ---------------------------------------------------------------------------
    std::string IPrivateDataElement_Name() const override { return Name; }
    void IPrivateDataElement_Name(const std::string& value) override { Name = value; }
    int32_t IPrivateDataElement_ValueType() const override { return ValueType; }
    void IPrivateDataElement_ValueType(int32_t value) override { ValueType = value; }
    int32_t IPrivateDataElement_ValueTypeLength() const override { return ValueTypeLength; }
    void IPrivateDataElement_ValueTypeLength(int32_t value) override { ValueTypeLength = value; }
    int32_t IPrivateDataElement_StatusFlags() const override { return StatusFlags(); }
    void IPrivateDataElement_StatusFlags(int32_t value) override { StatusFlags(value); }
    int32_t IPrivateDataElement_ElementMode() const override { return ElementMode; }
    void IPrivateDataElement_ElementMode(int32_t value) override { ElementMode = value; }
    Variant IPrivateDataElement_TransientValue() const override { return TransientValue; }
    void IPrivateDataElement_TransientValue(const Variant& value) override { TransientValue = value; }
    Variant IPrivateDataElement_PersistentValue() const override { return PersistentValue; }
    void IPrivateDataElement_PersistentValue(const Variant& value) override { PersistentValue = value; }
    Variant IPrivateDataElement_DeviceValue() const override { return DeviceValue; }
    void IPrivateDataElement_DeviceValue(const Variant& value) override { DeviceValue = value; }

    bool IPrivateDataElement_InitNew(const Variant& arg1, const Variant& arg2) override;
    bool IPrivateDataElement_ReadFromPropBag(platform::com::PropertyBag& bag, DTMContext& context) override;
    bool IPrivateDataElement_WriteToPropBag(platform::com::PropertyBag& bag, DTMContext& context) override;
    bool IPrivateDataElement_ReadFromDtmVariable(platform::xml::XmlNode node, DTMContext& context) override;
    bool IPrivateDataElement_WriteToDtmVariable(platform::xml::XmlNode node, DTMContext& context) override;
    bool IPrivateDataElement_WriteToDocVariable(platform::xml::XmlNode node, DTMContext& context) override;

    bool IPrivateDataElement_IsUploadParam(DTMContext& context) override;
    // Raises when the container has no "PHYS/WRITE_LOCKING" (the physical block always declares it).
    bool IPrivateDataElement_IsDownloadParam(DTMContext& context) override;
    bool IPrivateDataElement_IsDeviceCommand(DTMContext& context) override;

    int32_t IPrivateDataElement_NestProcessLevel() const override { return NestProcessLevel; }
    void IPrivateDataElement_NestProcessLevel(int32_t value) override { NestProcessLevel = value; }

private:
    static std::string GetValueListEntryText(std::string_view list, int32_t value, bool bitMode);
    // The number text of a float or double for the parameter document, with "[unit]" when there is one.
    std::string DtmValueText(DTMContext& context) const;
    // Sets nTransientUnit from a unit text; keepUnknown leaves it when no unit carries the text.
    void ApplyUnitText(DTMContext& context, std::string_view text, bool keepUnknown);

    int32_t m_StatusFlags = sfValid;
    std::vector<Variant> m_RangeMin;
    std::vector<Variant> m_RangeMax;
    int32_t m_ControlType = ctNone;
};

} // namespace datamodel
