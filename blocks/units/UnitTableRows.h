// The built-in rows of the unit table, one array per fill step of the table's construction.
#pragma once

#include "blocks/units/clsPROFIBUSProfil3Units.h"

#include <span>

namespace blocks::units::detail {

// Codes 1000..1199, with the classes of 1000..1096.
std::span<const UnitRow> UnitRowsPart1();
// Codes 1200..1399 (no 1380).
std::span<const UnitRow> UnitRowsPart2();
// Codes 1400..1520, 1551..1566 and 1995..1999.
std::span<const UnitRow> UnitRowsPart3();

} // namespace blocks::units::detail
