// clsPROFIBUSProfil3Units: the PROFIBUS PA profile 3.0 unit table (codes 900..2000) and unit conversion.
#pragma once

#include "platform/com/Variant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace blocks::units {

// The conversion class of a unit. Two codes convert into each other only when both classes are above
// uccConst and equal; every calculated unit (codes from 1097 up) shares uccCalc.
enum UnitCalcClass : int32_t {
    uccConst = 0,
    uccCalc = 1,
    uccTemp = 2,
    uccAngle = 3,
    uccLen = 4,
    uccArea = 5,
    uccVolume = 6,
    uccTime = 7,
    uccVelocity = 8,
    uccAcceleration = 9,
    uccFrequency = 10,
    uccAngleVelocity = 11,
    uccAngleAcceleration = 12,
    uccMass = 13,
};

enum profibusProfil3UnitRange : int32_t {
    pp3MinConstUnitIdx = 900,
    pp3MaxConstUnitIdx = 999,
    pp3MinUnitIdx = 1000,
    pp3MaxUnitIdx = 2000,
};

// One row of the table. A value v in a unit with factor f and offset o stands for the base value
// b = v / f - o, so v = (b + o) * f; factor 0 keeps the unit out of the arithmetic.
struct UnitInfo {
    bool available = false;
    double faktor = 0.0;
    double Offset = 0.0;
    std::string strUnit;
    std::string strHelpKey;
    UnitCalcClass unitClass = uccConst;
};

// One registration as data: the built-in fill steps and the data model's extra rows are arrays of these.
// An absent class registers the row as uccCalc (or uccConst below 1000). Only the data model's rows
// carry a help key; the built-in rows derive theirs from the code.
struct UnitRow {
    constexpr UnitRow(int32_t code, std::string_view text, double faktor, double offset = 0.0,
                      std::optional<UnitCalcClass> unitClass = std::nullopt, std::string_view helpKey = {})
        : code(code), text(text), faktor(faktor), offset(offset), unitClass(unitClass), helpKey(helpKey) {}

    int32_t code;
    std::string_view text;
    double faktor;
    double offset;
    std::optional<UnitCalcClass> unitClass;
    std::string_view helpKey;
};

// The unit table. Every code outside 900..2000, and every code without a registered row, reads as the
// empty text, ignores writes and gives a converted value back unchanged: no operation raises for a bad code.
// Conversion raises Overflow (6) when an intermediate or final value is not finite; registration raises what
// the class argument's conversion to a 32-bit integer raises (Type mismatch for a text that is no number).
class clsPROFIBUSProfil3Units {
public:
    static constexpr int32_t RowCount = pp3MaxUnitIdx - pp3MinConstUnitIdx + 1;

    // Registers the built-in codes 1000..1999 (541 rows).
    clsPROFIBUSProfil3Units();

    std::string PROFIBUSProfil3UnitString(int32_t idx) const;
    void PROFIBUSProfil3UnitString(int32_t idx, std::string text);

    // The lowest registered code whose text, without leading and trailing blanks, equals str without
    // its leading and trailing blanks (case-sensitive, no other normalisation); 0 when none does.
    int32_t PROFIBUSProfil3UnitIndex(std::string_view str) const;
    // As above, but preferredIdx wins when its row carries the text, so a text read back from a code
    // whose text another code shares ("s", "pH", "mg/l") gives that code again.
    int32_t PROFIBUSProfil3UnitIndex(std::string_view str, int32_t preferredIdx) const;

    std::string PROFIBUSProfil3UnitHelpKey(int32_t idx) const;
    void PROFIBUSProfil3UnitHelpKey(int32_t idx, std::string text);

    // currentValue expressed in newUnitIdx, or currentValue unchanged when the two codes cannot be
    // converted into each other (equal codes, a code without a row or below 1000, different classes).
    // The arithmetic runs before the class test, so even a refused conversion can raise Overflow.
    double CalculateUnitValue(double currentValue, int32_t currentUnitIdx, int32_t newUnitIdx) const;

    // Registers or overwrites one row. Codes outside 900..2000 are ignored; 900..999 get uccConst and
    // keep factor and offset 0; 1000..2000 take Mult, Offset and the class, uccCalc when unitClass is
    // Empty. A bad unitClass raises before anything is written.
    void SetUnitInformation(int32_t PROFIBUSProfil3UnitIdx, double Mult, double Offset, std::string strUnit,
                            std::string strHelpKey, const platform::com::Variant& unitClass = {});

    // True when idx lies in 900..2000 and its row has been registered.
    bool IsUnitAvailable(int32_t idx) const;
    // The row's class; uccConst for a code without a row.
    UnitCalcClass UnitClass(int32_t idx) const;
    // True when both codes lie in 1000..2000, have rows and share a class above uccConst, the pairs
    // between which CalculateUnitValue does arithmetic (an equal pair still gives its input back).
    bool CanConvert(int32_t currentUnitIdx, int32_t newUnitIdx) const;
    // The row of a code in 900..2000 (registered or not); nullptr outside the range.
    const UnitInfo* UnitInformation(int32_t idx) const;

private:
    void InitUnitsPart1();
    void InitUnitsPart2();
    void InitUnitsPart3();
    void RegisterBuiltInRows(std::span<const UnitRow> rows);

    UnitInfo* Row(int32_t idx);
    const UnitInfo* Row(int32_t idx) const;
    const UnitInfo* AvailableRow(int32_t idx) const;

    std::array<UnitInfo, RowCount> m_Units;
};

// The rows the data model registers on top of the built-in table before it creates its elements
// (900 and the standard, reference and quart units 1521..1546), in registration order, each without
// a class and with its help key or note.
std::span<const UnitRow> ModelBuildUnitRows();
// Registers ModelBuildUnitRows() into a table, in their order.
void RegisterModelBuildUnits(clsPROFIBUSProfil3Units& units);

} // namespace blocks::units
