#include "blocks/units/clsPROFIBUSProfil3Units.h"

#include "blocks/units/UnitTableRows.h"
#include "platform/com/ComError.h"

#include <cmath>
#include <utility>

namespace blocks::units {
namespace {

using platform::com::ComError;
using platform::com::Variant;

// Only blanks count: a unit text never carries tabs, and other white space would be a real difference.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool InRange(int32_t idx) {
    return idx >= pp3MinConstUnitIdx && idx <= pp3MaxUnitIdx;
}
bool IsConvertibleCode(int32_t idx) {
    return idx >= pp3MinUnitIdx && idx <= pp3MaxUnitIdx;
}

// An overflowing step, or a NaN or infinite operand, must fail the conversion rather than hand an
// infinite value on to range checks and the device.
double Finite(double value) {
    if (!std::isfinite(value)) {
        throw ComError::Overflow();
    }
    return value;
}

} // namespace

clsPROFIBUSProfil3Units::clsPROFIBUSProfil3Units() {
    InitUnitsPart1();
    InitUnitsPart2();
    InitUnitsPart3();
}

void clsPROFIBUSProfil3Units::InitUnitsPart1() {
    RegisterBuiltInRows(detail::UnitRowsPart1());
}
void clsPROFIBUSProfil3Units::InitUnitsPart2() {
    RegisterBuiltInRows(detail::UnitRowsPart2());
}
void clsPROFIBUSProfil3Units::InitUnitsPart3() {
    RegisterBuiltInRows(detail::UnitRowsPart3());
}

void clsPROFIBUSProfil3Units::RegisterBuiltInRows(std::span<const UnitRow> rows) {
    for (const UnitRow& row : rows) {
        // The special codes from 1995 up have no help page.
        std::string helpKey = row.code >= 1995 ? std::string() : "unit_" + std::to_string(row.code) + "_help";
        const Variant unitClass = row.unitClass ? Variant(static_cast<int32_t>(*row.unitClass)) : Variant();
        SetUnitInformation(row.code, row.faktor, row.offset, std::string(row.text), std::move(helpKey),
                           unitClass);
    }
}

UnitInfo* clsPROFIBUSProfil3Units::Row(int32_t idx) {
    return InRange(idx) ? &m_Units[static_cast<size_t>(idx - pp3MinConstUnitIdx)] : nullptr;
}

const UnitInfo* clsPROFIBUSProfil3Units::Row(int32_t idx) const {
    return InRange(idx) ? &m_Units[static_cast<size_t>(idx - pp3MinConstUnitIdx)] : nullptr;
}

const UnitInfo* clsPROFIBUSProfil3Units::AvailableRow(int32_t idx) const {
    const UnitInfo* row = Row(idx);
    return row != nullptr && row->available ? row : nullptr;
}

std::string clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitString(int32_t idx) const {
    const UnitInfo* row = AvailableRow(idx);
    return row != nullptr ? row->strUnit : std::string();
}

void clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitString(int32_t idx, std::string text) {
    UnitInfo* row = Row(idx);
    if (row != nullptr && row->available) {
        row->strUnit = std::move(text);
    }
}

int32_t clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitIndex(std::string_view str) const {
    // Stored texts are trimmed too: several built-in texts end in a blank and a device's free unit text
    // comes padded, and without this none of them would read back as its own code.
    const std::string_view wanted = TrimBlanks(str);
    for (int32_t idx = pp3MinConstUnitIdx; idx <= pp3MaxUnitIdx; ++idx) {
        const UnitInfo* row = AvailableRow(idx);
        if (row != nullptr && TrimBlanks(row->strUnit) == wanted) {
            return idx;
        }
    }
    return 0;
}

int32_t clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitIndex(std::string_view str, int32_t preferredIdx) const {
    const UnitInfo* preferred = AvailableRow(preferredIdx);
    if (preferred != nullptr && TrimBlanks(preferred->strUnit) == TrimBlanks(str)) {
        return preferredIdx;
    }
    return PROFIBUSProfil3UnitIndex(str);
}

std::string clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitHelpKey(int32_t idx) const {
    const UnitInfo* row = AvailableRow(idx);
    return row != nullptr ? row->strHelpKey : std::string();
}

void clsPROFIBUSProfil3Units::PROFIBUSProfil3UnitHelpKey(int32_t idx, std::string text) {
    UnitInfo* row = Row(idx);
    if (row != nullptr && row->available) {
        row->strHelpKey = std::move(text);
    }
}

double clsPROFIBUSProfil3Units::CalculateUnitValue(double currentValue, int32_t currentUnitIdx,
                                                   int32_t newUnitIdx) const {
    if (currentUnitIdx == newUnitIdx) {
        return currentValue;
    }
    const UnitInfo* from = IsConvertibleCode(currentUnitIdx) ? AvailableRow(currentUnitIdx) : nullptr;
    const UnitInfo* to = IsConvertibleCode(newUnitIdx) ? AvailableRow(newUnitIdx) : nullptr;

    // Each step runs on its own, before the class test: a factor-0 unit takes part as a base value, and
    // an overflow raises even where the result would be discarded.
    double value = currentValue;
    if (from != nullptr && from->faktor != 0.0) {
        value = Finite(Finite(Finite(value) / from->faktor) - from->Offset);
    }
    if (to != nullptr && to->faktor != 0.0) {
        value = Finite(Finite(Finite(value) + to->Offset) * to->faktor);
    }
    if (from != nullptr && to != nullptr && from->unitClass > uccConst && from->unitClass == to->unitClass) {
        return value;
    }
    return currentValue;
}

void clsPROFIBUSProfil3Units::SetUnitInformation(int32_t PROFIBUSProfil3UnitIdx, double Mult, double Offset,
                                                 std::string strUnit, std::string strHelpKey,
                                                 const Variant& unitClass) {
    UnitInfo* row = Row(PROFIBUSProfil3UnitIdx);
    if (row == nullptr) {
        return;
    }
    if (PROFIBUSProfil3UnitIdx <= pp3MaxConstUnitIdx) {
        // Constant units never convert, so the class argument is not even looked at.
        row->unitClass = uccConst;
    } else {
        // Converted first, so a bad argument leaves the row as it was.
        const UnitCalcClass newClass =
            unitClass.IsEmpty() ? uccCalc : static_cast<UnitCalcClass>(platform::com::CLng(unitClass));
        row->faktor = Mult;
        row->Offset = Offset;
        row->unitClass = newClass;
    }
    row->strUnit = std::move(strUnit);
    row->strHelpKey = std::move(strHelpKey);
    row->available = true;
}

bool clsPROFIBUSProfil3Units::IsUnitAvailable(int32_t idx) const {
    return AvailableRow(idx) != nullptr;
}

UnitCalcClass clsPROFIBUSProfil3Units::UnitClass(int32_t idx) const {
    const UnitInfo* row = AvailableRow(idx);
    return row != nullptr ? row->unitClass : uccConst;
}

bool clsPROFIBUSProfil3Units::CanConvert(int32_t currentUnitIdx, int32_t newUnitIdx) const {
    if (!IsConvertibleCode(currentUnitIdx) || !IsConvertibleCode(newUnitIdx)) {
        return false;
    }
    const UnitCalcClass fromClass = UnitClass(currentUnitIdx);
    return fromClass > uccConst && fromClass == UnitClass(newUnitIdx);
}

const UnitInfo* clsPROFIBUSProfil3Units::UnitInformation(int32_t idx) const {
    return Row(idx);
}

void RegisterModelBuildUnits(clsPROFIBUSProfil3Units& units) {
    for (const UnitRow& row : ModelBuildUnitRows()) {
        units.SetUnitInformation(row.code, row.faktor, row.offset, std::string(row.text),
                                 std::string(row.helpKey));
    }
}

} // namespace blocks::units
