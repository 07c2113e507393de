#include "datamodel/clsDataElement.h"

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/DataModelHelpers.h"
#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/os/CodePage.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/Parameters.h"
#include "platform/runtime/User.h"
#include "platform/runtime/XmlHelper.h"
#include "platform/xml/XmlNode.h"

#include <limits>

namespace datamodel {

using platform::com::ComError;
using platform::com::Variant;
using platform::com::VarType;
using platform::runtime::DTMContext;

namespace {

constexpr int32_t errObjectNotSet = 91;
constexpr const char* WriteLockingPath = "PHYS/WRITE_LOCKING";

// Runs a VB conversion and answers Null where it raises, as the typed value of a text that is no number.
template <class Conversion> Variant ConvertOrNull(Conversion conversion) {
    try {
        return conversion();
    } catch (const ComError&) {
        return Variant::Null();
    }
}

bool InUnitConversionRange(int16_t unit) {
    return unit >= blocks::units::pp3MinUnitIdx && unit <= blocks::units::pp3MaxUnitIdx;
}

// The limits of the numeric value types, bounds included; false for the types without limits.
bool TypeLimits(int32_t valueType, double& lower, double& upper) {
    switch (valueType) {
    case vtUnsigned8:
        lower = 0;
        upper = 255;
        return true;
    case vtUnsigned16:
        lower = 0;
        upper = 65535;
        return true;
    case vtUnsigned24:
        lower = 0;
        upper = 16777215;
        return true;
    case vtInteger16:
        lower = -32768;
        upper = 32767;
        return true;
    case vtInteger24:
        lower = -8388608;
        upper = 8388607;
        return true;
    case vtInteger32:
        lower = -2147483648.0;
        upper = 2147483647.0;
        return true;
    case vtFloat:
        lower = -3.402823E+38;
        upper = 3.402823E+38;
        return true;
    case vtDouble:
        lower = -1.79769313486231E+308;
        upper = 1.79769313486231E+308;
        return true;
    case vtDecimal:
        lower = -7.92281625142643E+28;
        upper = 7.92281625142643E+28;
        return true;
    case vtUnsigned32:
        lower = 0;
        upper = 4294967295.0;
        return true;
    default:
        return false;
    }
}

bool IsCheckedNumericType(int32_t valueType) {
    return (valueType >= vtUnsigned8 && valueType <= vtDouble) || valueType == vtDecimal ||
           valueType == vtUnsigned32;
}

// A comparison with Null is neither true nor false; as a condition it does not hold.
bool Holds(const std::optional<int>& comparison, bool (*test)(int)) {
    return comparison.has_value() && test(*comparison);
}

bool AcceptedByRange(const Variant& x, const Variant& minValue, const Variant& maxValue) {
    const bool aboveMin =
        minValue.IsEmpty() || Holds(platform::com::VbCompare(x, minValue), [](int c) { return c >= 0; });
    const bool belowMax =
        maxValue.IsEmpty() || Holds(platform::com::VbCompare(x, maxValue), [](int c) { return c <= 0; });
    return aboveMin && belowMax;
}

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) {
        return parts;
    }
    size_t start = 0;
    while (true) {
        const size_t pos = text.find(separator, start);
        if (pos == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, pos - start));
        start = pos + separator.size();
    }
}

std::string JoinText(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += parts[i];
    }
    return text;
}

// The key number of a value-list entry; a key that is no number (the placeholder "none") counts as -1.
int32_t EntryKeyNumber(std::string_view key) {
    try {
        return platform::com::CLng(Variant(key));
    } catch (const ComError&) {
        return -1;
    }
}

// "#" and a whole 16-bit number, as UnitString reads it for a code without text.
int16_t ParseUnitCode(std::string_view digits) {
    const std::string trimmed = platform::os::Trim(digits);
    size_t pos = 0;
    if (pos < trimmed.size() && (trimmed[pos] == '-' || trimmed[pos] == '+')) {
        ++pos;
    }
    if (pos == trimmed.size()) {
        throw ComError::TypeMismatch("clsDataElement.UnitString");
    }
    int64_t value = 0;
    for (size_t i = pos; i < trimmed.size(); ++i) {
        if (trimmed[i] < '0' || trimmed[i] > '9') {
            throw ComError::TypeMismatch("clsDataElement.UnitString");
        }
        value = value * 10 + (trimmed[i] - '0');
        if (value > 100000) {
            throw ComError::Overflow("clsDataElement.UnitString");
        }
    }
    if (trimmed[0] == '-') {
        value = -value;
    }
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
        throw ComError::Overflow("clsDataElement.UnitString");
    }
    return static_cast<int16_t>(value);
}

} // namespace

blocks::units::clsPROFIBUSProfil3Units& UnitTableOf(DTMContext& context) {
    auto* provider = dynamic_cast<IUnitTableProvider*>(context.Parameters().DataModel().get());
    if (provider == nullptr) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set", "clsDataElement");
    }
    return provider->PROFIBUSProfil3Units();
}

// ---- Flag word ---------------------------------------------------------------------------------------

int32_t clsDataElement::StatusFlags() const {
    return m_StatusFlags & ~sfProtectedGroup;
}

void clsDataElement::StatusFlags(int32_t value) {
    m_StatusFlags = (value & ~sfProtectedGroup) | (m_StatusFlags & sfProtectedGroup);
}

void clsDataElement::SetStatusFlag(int32_t flags) {
    m_StatusFlags |= flags & ~sfProtectedGroup;
}

void clsDataElement::ClearStatusFlag(int32_t flags) {
    m_StatusFlags &= ~(flags & ~sfProtectedGroup);
}

bool clsDataElement::Validity() const {
    return (m_StatusFlags & sfValid) != 0;
}

void clsDataElement::Validity(bool value) {
    m_StatusFlags = value ? (m_StatusFlags | sfValid) : (m_StatusFlags & ~sfValid);
}

bool clsDataElement::ParamOptional() const {
    return (m_StatusFlags & sfOptional) != 0;
}

void clsDataElement::ParamOptional(bool value) {
    m_StatusFlags = value ? (m_StatusFlags | sfOptional) : (m_StatusFlags & ~sfOptional);
}

bool clsDataElement::ParamDynamic() const {
    return (m_StatusFlags & sfDynamic) != 0;
}

void clsDataElement::ParamDynamic(bool value) {
    m_StatusFlags = value ? (m_StatusFlags | sfDynamic) : (m_StatusFlags & ~sfDynamic);
}

// ---- Ranges ------------------------------------------------------------------------------------------

bool clsDataElement::GetRange(int32_t rangeIndex, Variant& minValue, Variant& maxValue) const {
    minValue = Variant();
    maxValue = Variant();
    if (rangeIndex < 0) {
        return false;
    }
    const auto position = static_cast<size_t>(rangeIndex);
    if (position < m_RangeMin.size()) {
        minValue = m_RangeMin[position];
    }
    if (position < m_RangeMax.size()) {
        maxValue = m_RangeMax[position];
    }
    return !minValue.IsEmpty() || !maxValue.IsEmpty();
}

void clsDataElement::SetRange(int32_t rangeIndex, const Variant& minValue, const Variant& maxValue) {
    if (rangeIndex < 0) {
        return;
    }
    const auto position = static_cast<size_t>(rangeIndex);
    if (!minValue.IsEmpty() || !maxValue.IsEmpty()) {
        for (auto* bounds : {&m_RangeMin, &m_RangeMax}) {
            if (bounds->size() <= position) {
                bounds->resize(position + 1);
            }
        }
        m_RangeMin[position] = minValue;
        m_RangeMax[position] = maxValue;
        return;
    }
    // Removal: later ranges move down one place and the lists keep their length.
    for (auto* bounds : {&m_RangeMin, &m_RangeMax}) {
        if (position < bounds->size()) {
            bounds->erase(bounds->begin() + static_cast<std::ptrdiff_t>(position));
            bounds->emplace_back();
        }
    }
}

// ---- Value checks ------------------------------------------------------------------------------------

Variant clsDataElement::GetTypedValue(const Variant& aValue) const {
    namespace com = platform::com;
    if (aValue.IsEmpty()) {
        return Variant();
    }
    switch (ValueType) {
    case vtRecord:
        return Variant();
    case vtByteArray:
        if (aValue.Type() == VarType::ByteArray) {
            return aValue;
        }
        if (aValue.Type() == VarType::String) {
            return ConvertOrNull([&] { return HexStrToByteArray(aValue.AsString()); });
        }
        return Variant::Null();
    case vtUnsigned8:
        return ConvertOrNull([&] { return Variant(com::CByte(aValue)); });
    case vtUnsigned16:
    case vtUnsigned24:
    case vtInteger24:
    case vtInteger32:
        return ConvertOrNull([&] { return Variant(com::CLng(aValue)); });
    case vtInteger16:
        return ConvertOrNull([&] { return Variant(com::CInt(aValue)); });
    case vtFloat:
    case vtDouble: {
        // A text with "." is read locale-independently, so documents written with "." read in any locale.
        Variant source = aValue;
        if (aValue.Type() == VarType::String && aValue.AsString().find('.') != std::string::npos) {
            source = Variant(com::Val(aValue.AsString()));
        }
        if (ValueType == vtFloat) {
            return ConvertOrNull([&] { return Variant(com::CSng(source)); });
        }
        return ConvertOrNull([&] { return Variant(com::CDbl(source)); });
    }
    case vtBoolean:
        return ConvertOrNull([&] { return Variant(com::CBool(aValue)); });
    case vtDate:
    case vtTimeOfDay:
    case vtTimeDifference:
        return ConvertOrNull([&] { return com::CDate(aValue); });
    case vtString:
        return ConvertOrNull([&] { return Variant(com::CStr(aValue)); });
    case vtDecimal:
        return ConvertOrNull([&] { return com::CDec(aValue); });
    case vtUnsigned32:
        return ConvertOrNull([&] { return Variant(com::CDbl(aValue)); });
    default:
        return Variant::Null();
    }
}

int32_t clsDataElement::CalcParamErrorFlags(DTMContext& context, const Variant& aValue) const {
    if (ValueType == vtRecord) {
        return 0;
    }
    if (aValue.IsNull()) {
        return sfNotNumeric;
    }
    Variant minValue;
    Variant maxValue;
    if (ValueType == vtString) {
        const std::string text = platform::com::CStr(aValue);
        if (ValueTypeLength > 0 && platform::os::Len(text) > ValueTypeLength) {
            return sfTextTooLong;
        }
        size_t pos = 0;
        while (pos < text.size()) {
            char32_t ch = 0;
            platform::os::DecodeUtf8(text, pos, ch);
            // A character outside the code page has no code (-1), so a range of codes refuses it.
            const Variant code(static_cast<int32_t>(platform::os::Cp1252Code(ch)));
            bool accepted = true;
            for (int32_t k = 0; GetRange(k, minValue, maxValue); ++k) {
                accepted = AcceptedByRange(code, minValue, maxValue);
                if (accepted) {
                    break;
                }
            }
            if (!accepted) {
                return sfCharNotAllowed;
            }
        }
        return 0;
    }
    if (ValueType == vtByteArray) {
        return 0;
    }
    // Empty counts as numeric (it reads as 0), so an element is never flagged only for being Empty.
    if (IsCheckedNumericType(ValueType) && !platform::com::IsNumeric(aValue)) {
        return sfNotNumeric;
    }
    if (IsInvalidDouble(aValue)) {
        return 0;
    }
    Variant x = aValue;
    if (nTransientUnit != nInitUnit && nTransientUnit != eucUnknown && nInitUnit != eucUnknown) {
        x = Variant(
            UnitTableOf(context).CalculateUnitValue(platform::com::CDbl(aValue), nTransientUnit, nInitUnit));
    }
    bool hasRanges = false;
    bool accepted = false;
    for (int32_t k = 0; GetRange(k, minValue, maxValue); ++k) {
        hasRanges = true;
        if (AcceptedByRange(x, minValue, maxValue)) {
            accepted = true;
            break;
        }
    }
    if (hasRanges && !accepted) {
        return sfOutOfRange;
    }
    // The type limits hold for the value as entered, in its own unit.
    double lower = 0;
    double upper = 0;
    if (TypeLimits(ValueType, lower, upper) && !AcceptedByRange(aValue, Variant(lower), Variant(upper))) {
        return sfOutOfRange;
    }
    return 0;
}

int32_t clsDataElement::CalcParamStatusFlags(DTMContext& /*context*/, const Variant& newValue) const {
    if (ValueType == vtRecord) {
        return 0;
    }
    const Variant* reference = &InitialValue;
    bool unitsAgree = nTransientUnit == nInitUnit;
    if (!PersistentValue.IsEmpty()) {
        reference = &PersistentValue;
        unitsAgree = !InUnitConversionRange(nPersistentUnit) || nPersistentUnit == nTransientUnit;
    } else if (!DeviceValue.IsEmpty()) {
        reference = &DeviceValue;
        unitsAgree = !InUnitConversionRange(nDeviceUnit) || nDeviceUnit == nTransientUnit;
    }
    return VariantsEqual(newValue, *reference) && unitsAgree ? 0 : sfChanged;
}

// ---- Unit --------------------------------------------------------------------------------------------

std::string clsDataElement::UnitString(DTMContext& context) const {
    if (nTransientUnit == 0) {
        return {};
    }
    std::string text = UnitTableOf(context).PROFIBUSProfil3UnitString(nTransientUnit);
    if (text.empty()) {
        text = "#" + std::to_string(nTransientUnit);
    }
    return text;
}

void clsDataElement::UnitString(DTMContext& context, std::string_view text) {
    ApplyUnitText(context, text, false);
}

void clsDataElement::ApplyUnitText(DTMContext& context, std::string_view text, bool keepUnknown) {
    if (!text.empty() && text.front() == '#') {
        nTransientUnit = ParseUnitCode(text.substr(1));
        return;
    }
    // Several codes share some texts ("s", "pH"); the current code wins when it carries the text, so a
    // text read back gives the code it was written from. "No unit" reads as the empty text, which must not
    // turn into the free-text code whose row text happens to be empty.
    if (nTransientUnit == 0 && platform::os::Trim(text).empty()) {
        return;
    }
    const int32_t code = UnitTableOf(context).PROFIBUSProfil3UnitIndex(text, nTransientUnit);
    if (code == 0 && keepUnknown) {
        return;
    }
    nTransientUnit = static_cast<int16_t>(code);
}

std::shared_ptr<clsDataElement>
clsDataElement::GetParentParameter(const platform::runtime::Parameters& parameters) const {
    if (Name.size() < 2) {
        return nullptr;
    }
    // Searching from the next-to-last character skips the final "/" of a record node.
    const size_t slash = Name.rfind('/', Name.size() - 2);
    if (slash == std::string::npos || slash == 0) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(Name.substr(0, slash + 1)));
}

// ---- Upload, download and command tests --------------------------------------------------------------

bool clsDataElement::IPrivateDataElement_IsUploadParam(DTMContext& /*context*/) {
    return (ElementMode & emUpload) != 0;
}

bool clsDataElement::IPrivateDataElement_IsDeviceCommand(DTMContext& context) {
    return (ElementMode & emDeviceCommand) != 0 && context.User().UserLevel >= RequiredUserLevel;
}

bool clsDataElement::IPrivateDataElement_IsDownloadParam(DTMContext& context) {
    if ((ElementMode & emDownload) == 0 || (ElementMode & emDeviceCommand) != 0) {
        return false;
    }
    const bool userMayWrite = context.User().UserLevel >= RequiredUserLevel;
    const auto writeLocking = context.Parameters().GetElement(WriteLockingPath);
    if (!writeLocking) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set", "clsDataElement");
    }
    const Variant lockValue = writeLocking->IPrivateDataElement_TransientValue();
    // A write locking that is Null or no number does not grant extended access.
    const bool extendedAccess =
        platform::com::VbEqual(lockValue, Variant(WriteLockingExtendedAccess)).value_or(false);
    if (ExtraAccess && !extendedAccess) {
        return false;
    }
    return userMayWrite;
}

// ---- Value lists -------------------------------------------------------------------------------------

std::string clsDataElement::GetValueListEntryText(std::string_view list, int32_t value, bool bitMode) {
    std::string result;
    for (const std::string_view entry : SplitText(list, "|")) {
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const int32_t key = EntryKeyNumber(entry.substr(0, colon));
        const std::string_view text = entry.substr(colon + 1);
        if (!bitMode) {
            if (key == value) {
                return std::string(text);
            }
            continue;
        }
        if (key < 0 || key > 31) {
            continue;
        }
        const uint32_t mask = uint32_t{1} << key;
        if (!result.empty()) {
            result += ", ";
        }
        result += (static_cast<uint32_t>(value) & mask) != 0 ? "[x] " : "[ ] ";
        result += text;
    }
    return result;
}

std::string clsDataElement::GetStrValueFromIdxList(int32_t aIndex) const {
    return GetValueListEntryText(ValueList, aIndex, bBitEncoding);
}

std::string clsDataElement::GetStrCommandErrorFromIndex(int32_t aIndex) const {
    return GetValueListEntryText(CmdErrList, aIndex, false);
}

void clsDataElement::SetStrValueFromIdxList(int32_t aIndex, std::string_view replaceString) {
    // The key is matched only at the start of an entry ("5:" must not hit "15:" or a text), and a "|" in
    // the new text (a unit text typed by a user or read from the device) must not split the list.
    const std::string key = std::to_string(aIndex) + ":";
    std::vector<std::string> entries;
    for (const std::string_view entry : SplitText(ValueList, "|")) {
        entries.emplace_back(entry);
    }
    std::string oldEntry;
    bool found = false;
    for (const auto& entry : entries) {
        if (entry.starts_with(key)) {
            oldEntry = entry;
            found = true;
            break;
        }
    }
    if (!found) {
        return;
    }
    std::string newEntry = key + std::string(replaceString);
    for (size_t i = key.size(); i < newEntry.size(); ++i) {
        if (newEntry[i] == '|') {
            newEntry[i] = ' ';
        }
    }
    for (auto& entry : entries) {
        if (entry == oldEntry) {
            entry = newEntry;
        }
    }
    ValueList = JoinText(entries, "|");
}

void clsDataElement::ReplaceValueListEntries() {
    if (ValueList.empty()) {
        return;
    }
    std::vector<std::string> entries;
    bool hasPlaceholder = false;
    for (const std::string_view entry : SplitText(ValueList, "|")) {
        entries.emplace_back(entry);
        hasPlaceholder = hasPlaceholder || entry.starts_with("none:");
    }
    if (!hasPlaceholder) {
        return;
    }
    int32_t bits = 0;
    switch (ValueType) {
    case vtByteArray:
        bits = ValueTypeLength * 8;
        break;
    case vtUnsigned8:
        bits = 8;
        break;
    case vtUnsigned16:
    case vtInteger16:
        bits = 16;
        break;
    case vtUnsigned24:
    case vtInteger24:
    case vtInteger32:
        bits = 32;
        break;
    default:
        return;
    }
    // Only the key is the placeholder; a "none" inside an entry's text is a word of the text.
    for (auto& entry : entries) {
        if (entry.starts_with("none:")) {
            entry = std::to_string(bits) + entry.substr(4);
        }
    }
    ValueList = JoinText(entries, "|");
}

std::string clsDataElement::GetValueLists(int32_t index) const {
    const std::string text = ValueLists.IsEmpty() ? std::string() : platform::com::CStr(ValueLists);
    const std::vector<std::string_view> parts = SplitText(text, ":{");
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        std::string_view numberText = parts[k];
        const size_t close = numberText.find('}');
        if (close != std::string_view::npos) {
            numberText = numberText.substr(close + 1);
        }
        if (platform::com::CLng(Variant(numberText)) == index) {
            const std::string_view selected = parts[k + 1];
            const size_t end = selected.find('}');
            if (end == std::string_view::npos) {
                throw ComError::InvalidProcedureCall("clsDataElement.GetValueLists");
            }
            return std::string(selected.substr(0, end));
        }
    }
    return {};
}

// ---- Persistence -------------------------------------------------------------------------------------

bool clsDataElement::IPrivateDataElement_InitNew(const Variant& /*arg1*/, const Variant& /*arg2*/) {
    TransientValue = InitialValue;
    DeviceValue = Variant();
    PersistentValue = Variant();
    nTransientUnit = nInitUnit;
    return true;
}

bool clsDataElement::IPrivateDataElement_WriteToPropBag(platform::com::PropertyBag& bag,
                                                        DTMContext& /*context*/) {
    if (ValueType == vtByteArray) {
        bag.WriteProperty(Name, Variant(ByteArrayToHexStr(TransientValue)));
    } else {
        bag.WriteProperty(Name, TransientValue);
    }
    bag.WriteProperty(Name + ".Unit", Variant(nTransientUnit));
    // The whole flag word, protected group included, of which only bit 0x8 and the group are kept.
    bag.WriteProperty(Name + ".Flags", Variant(static_cast<int32_t>(m_StatusFlags & sfPersistedMask)));
    PersistentValue = TransientValue;
    nPersistentUnit = nTransientUnit;
    return true;
}

bool clsDataElement::IPrivateDataElement_ReadFromPropBag(platform::com::PropertyBag& bag,
                                                         DTMContext& context) {
    const Variant storedUnit = bag.ReadProperty(Name + ".Unit", Variant(nInitUnit));
    if (storedUnit.Type() == VarType::Byte) {
        nTransientUnit = storedUnit.AsByte();
    } else if (storedUnit.Type() == VarType::Integer) {
        nTransientUnit = storedUnit.AsInteger();
    } else if (storedUnit.Type() == VarType::String && !storedUnit.AsString().empty()) {
        nTransientUnit = static_cast<int16_t>(
            UnitTableOf(context).PROFIBUSProfil3UnitIndex(storedUnit.AsString(), nTransientUnit));
    } else {
        nTransientUnit = nInitUnit;
    }

    bool valueRead = false;
    Variant value;
    try {
        value = bag.ReadProperty(Name);
        if (ValueType == vtByteArray) {
            if (value.Type() != VarType::String) {
                throw ComError::TypeMismatch("clsDataElement.ReadFromPropBag");
            }
            value = HexStrToByteArray(value.AsString());
        }
        valueRead = true;
    } catch (const ComError&) {
        valueRead = false;
    }
    if (!valueRead) {
        // The initial value is stated in the initial unit; a stored unit must not relabel it.
        TransientValue = InitialValue;
        nTransientUnit = nInitUnit;
    } else {
        if (ValueType != vtString && value.Type() == VarType::String && value.AsString().empty()) {
            value = Variant();
        }
        TransientValue = value;
        PersistentValue = TransientValue;
        nPersistentUnit = nTransientUnit;
    }

    int32_t storedFlags = 0;
    try {
        storedFlags = platform::com::CLng(bag.ReadProperty(Name + ".Flags", Variant(int32_t{sfValid})));
    } catch (const ComError&) {
        return false;
    }
    m_StatusFlags = (storedFlags & sfPersistedMask) | (m_StatusFlags & ~sfPersistedMask);
    m_StatusFlags &= ~sfErrorCodesMask;
    return true;
}

std::string clsDataElement::DtmValueText(DTMContext& context) const {
    std::string text;
    if (!TransientValue.IsEmpty() && !TransientValue.IsNull()) {
        text = platform::com::Str(TransientValue);
        if (!text.empty() && text.front() == ' ') {
            text.erase(0, 1);
        }
    }
    if (nTransientUnit != 0) {
        text += "[" + UnitString(context) + "]";
    }
    return text;
}

bool clsDataElement::IPrivateDataElement_ReadFromDtmVariable(platform::xml::XmlNode node,
                                                             DTMContext& context) {
    auto& xml = context.XmlHelper();
    bool result = false;
    std::string attributeName = platform::com::CStr(xml.GetAttribute("name", node));
    if (platform::os::Len(Name) > platform::os::Len(attributeName)) {
        attributeName = "/" + attributeName;
    }
    if (Name.ends_with(attributeName)) {
        const Variant descriptor = xml.GetAttribute("descriptor", node);
        if (!descriptor.IsEmpty()) {
            Description = platform::com::CStr(descriptor);
        }
        const platform::xml::XmlNode valueNode = node.SelectSingleNode("fdt:Value");
        const platform::xml::XmlNode displayNode =
            valueNode ? valueNode.SelectSingleNode("fdt:Display") : platform::xml::XmlNode();
        const auto displayText = displayNode ? displayNode.GetAttribute("string") : std::nullopt;
        if (displayText) {
            std::string s = *displayText;
            if ((ValueType == vtFloat || ValueType == vtDouble) && s.ends_with("]")) {
                const size_t open = s.rfind('[');
                if (open != std::string::npos) {
                    // A unit text the table does not know (another language, a foreign document) keeps
                    // the element's unit rather than dropping it to "no unit".
                    ApplyUnitText(context, std::string_view(s).substr(open + 1, s.size() - open - 2), true);
                    s.erase(open);
                }
            }
            const Variant typed = GetTypedValue(Variant(s));
            if (!typed.IsNull()) {
                TransientValue = typed;
                result = true;
            }
        }
    }
    const std::string statusFlag = platform::com::CStr(xml.GetAttribute("statusFlag", node));
    if (statusFlag == "ok") {
        Validity(true);
    } else if (statusFlag == "invalid") {
        Validity(false);
    }
    return result;
}

bool clsDataElement::IPrivateDataElement_WriteToDtmVariable(platform::xml::XmlNode node,
                                                            DTMContext& context) {
    auto& xml = context.XmlHelper();
    xml.SetAttribute("descriptor", Variant(Description), node);
    platform::xml::XmlNode valueNode = xml.AppendElement("fdt:Value", node);
    xml.SetAttribute("readAccess", Variant(RelIndex >= 0), valueNode);
    xml.SetAttribute("writeAccess", Variant(RelIndex >= 0), valueNode);
    platform::xml::XmlNode displayNode = xml.AppendElement("fdt:Display", valueNode);
    if (ValueType == vtFloat || ValueType == vtDouble) {
        xml.SetAttribute("string", Variant(DtmValueText(context)), displayNode);
    } else {
        xml.SetAttribute("string", TransientValue, displayNode);
    }
    xml.SetAttribute("statusFlag", Variant(Validity() ? "ok" : "invalid"), node);
    return true;
}

bool clsDataElement::IPrivateDataElement_WriteToDocVariable(platform::xml::XmlNode node,
                                                            DTMContext& context) {
    auto& xml = context.XmlHelper();
    Variant display = TransientValue;
    if (ValueType == vtFloat || ValueType == vtDouble) {
        std::string text = platform::com::Format(TransientValue, "0.0##");
        if (nTransientUnit != 0) {
            text += " [" + UnitString(context) + "]";
        }
        display = Variant(text);
    } else if (!ValueList.empty() && ValueType >= vtUnsigned8 && ValueType <= vtInteger32) {
        display = Variant(GetStrValueFromIdxList(platform::com::CLng(TransientValue)));
    } else if (!ValueList.empty() && ValueType == vtUnsigned32) {
        // The list keys of an unsigned 32-bit value are its 32-bit two's-complement pattern.
        double value = platform::com::CDbl(TransientValue);
        if (value > 2147483647.0) {
            value -= 4294967296.0;
        }
        display = Variant(GetStrValueFromIdxList(platform::com::CLng(Variant(value))));
    }
    xml.SetAttribute2("fdt:name", Variant(Label), node);
    xml.SetAttribute("fdt:descriptor", Variant(Description), node);
    xml.SetAttribute("fdt:display", display, node);
    xml.SetAttribute("fdt:statusFlag", Variant(Validity() ? "ok" : "invalid"), node);
    return true;
}

} // namespace datamodel
