// BlockTable: the one row format of every block parameter table and the interpreter that turns rows into
// data elements, plus the composite directory entry that every block declares.
#pragma once

#include "datamodel/DataElementTypes.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datamodel {
class clsDataElement;
}
namespace platform::runtime {
class Parameters;
}

namespace blocks::tables {

// A value cell of a table (initial value, final initial value, range bound). Literal type, so tables can
// be constexpr; the variant is made only when the row is applied. Whole numbers are Integer (16-bit)
// unless the cell says Long, decimals Double (a Single 0.8 would spoil products computed from it).
struct InitValue {
    enum class Kind : uint8_t {
        Empty,    // the empty variant
        Integer,  // 16-bit
        Long,     // 32-bit
        Single,   // float
        Double,   // double
        Byte,     // 8-bit unsigned
        Text,     // the text as written (the empty text included)
        Blanks,   // count blanks
        Padded,   // the text followed by blanks up to count characters (never cut)
        HexBytes, // the byte array written by a text of hex digit pairs ("31B80080")
    };
    Kind kind = Kind::Empty;
    int64_t whole = 0;
    double real = 0.0;
    std::string_view text{};
    int32_t count = 0;

    static constexpr InitValue Empty() { return {}; }
    static constexpr InitValue Integer(int16_t v) { return {.kind = Kind::Integer, .whole = v}; }
    static constexpr InitValue Long(int32_t v) { return {.kind = Kind::Long, .whole = v}; }
    static constexpr InitValue Single(float v) { return {.kind = Kind::Single, .real = v}; }
    static constexpr InitValue Double(double v) { return {.kind = Kind::Double, .real = v}; }
    static constexpr InitValue Byte(uint8_t v) { return {.kind = Kind::Byte, .whole = v}; }
    static constexpr InitValue Text(std::string_view t) { return {.kind = Kind::Text, .text = t}; }
    static constexpr InitValue EmptyText() { return {.kind = Kind::Text}; }
    static constexpr InitValue Blanks(int32_t n) { return {.kind = Kind::Blanks, .count = n}; }
    static constexpr InitValue Padded(std::string_view t, int32_t width) {
        return {.kind = Kind::Padded, .text = t, .count = width};
    }
    static constexpr InitValue HexBytes(std::string_view hex) {
        return {.kind = Kind::HexBytes, .text = hex};
    }

    // The variant the cell stands for. HexBytes raises Type mismatch (13) on a text that is not hex pairs.
    platform::com::Variant ToVariant() const;
};

// Range cell: SetRange(index, min, max) on the new element.
struct RangeCell {
    InitValue min{};
    InitValue max{};
    int32_t index = 0;
};

// How a row's element is tied to the table's block (the "no block type" cells).
enum class RowAddressing : uint8_t {
    BlockTypeAndNumber, // the usual case: BlockType and BlockNumber of the table
    NumberOnly,         // BlockNumber only; BlockType stays pbfNoneBlock, so it is never addressed
    None,               // neither; BlockType is set to pbfNoneBlock explicitly
};

// One table row = one add-parameter call plus the settings of its cells. Every member has the default
// "empty cell": the property keeps what the add-parameter operation or the element's construction gives.
// Designated initialisers must follow the declaration order below (the order of the table columns):
//   {.path = "TAG_DESC", .type = datamodel::vtString, .length = 32, .initial = InitValue::EmptyText(),
//    .relIndex = 2, .dataPos = 0, .mode = 147, .level = 2, .finalInitial = InitValue::Blanks(32)}
struct BlockRow {
    std::string_view path{}; // relative to the table's prefix (record nodes end in "/"), or absolute
    int32_t type = datamodel::vtRecord;      // value type code
    int32_t length = -1;                     // -1: the default length of the type
    InitValue initial{};                     // the value handed to the add-parameter operation
    int16_t relIndex = -1;                   // -1: not set
    int16_t dataPos = -1;                    // -1: not set (record nodes and scalars without a position cell)
    std::optional<int32_t> mode{};           // ElementMode
    std::optional<int32_t> flags{};          // StatusFlags through the flag-word setter
    int16_t unit = 0;                        // nInitUnit; 0 = no unit cell
    std::optional<int32_t> level{};          // RequiredUserLevel
    std::optional<uint8_t> accessMask{};     // AccessMask
    std::optional<int32_t> controlType{};    // ControlType
    std::string_view valueFormat{};          // ValueFormat; empty = not set
    std::optional<bool> rawByteOrder{};      // RawByteOrder after the add
    std::optional<bool> validity{};          // Validity
    std::optional<bool> paramOptional{};     // ParamOptional
    std::optional<bool> extraAccess{};       // ExtraAccess
    std::optional<InitValue> finalInitial{}; // "then InitialValue": replaces the value handed to the add
    std::optional<RangeCell> range{};        // range set after everything else
    std::string_view anchor{};               // first extra argument, relative to the prefix; empty = omitted
    RowAddressing addressing = RowAddressing::BlockTypeAndNumber;
    bool absolutePath = false; // path is not prefixed ("~/ZERO_POINT_ADJUST")
};

// Convenience for range cells with double bounds ("all bounds are floats" in the tables mean Double).
constexpr RangeCell DoubleRange(double min, double max) {
    return {.min = InitValue::Double(min), .max = InitValue::Double(max)};
}

using ElementRef = std::shared_ptr<datamodel::clsDataElement>;

// Where a table's rows go: the block path prefix ("PHYS/", "TRANS/1/FlowVarAr/") and the block address
// that every row with RowAddressing::BlockTypeAndNumber receives.
struct BlockScope {
    std::string_view prefix{};
    datamodel::ProfibusBlockFlags blockType = datamodel::pbfNoneBlock;
    int16_t blockNumber = -1;
};

// Adds one row through the add-parameter operation and applies its cells in this order: ElementMode,
// BlockType, BlockNumber, RelIndex, DataPosition, StatusFlags, nInitUnit, RequiredUserLevel, AccessMask,
// ControlType, ValueFormat, RawByteOrder, Validity, ParamOptional, ExtraAccess, final InitialValue, range.
// Returns the new element. Errors of the container (duplicate name 457) or of a cell pass to the caller;
// the element is in the container only if the add itself succeeded.
ElementRef ApplyBlockRow(platform::runtime::Parameters& parameters, const BlockScope& scope,
                         const BlockRow& row);

// Applies rows in order; returns the new elements in the same order. The first failing row ends the call
// with its error; the elements added before it stay in the container.
std::vector<ElementRef> ApplyBlockRows(platform::runtime::Parameters& parameters, const BlockScope& scope,
                                       std::span<const BlockRow> rows);

// Declares the composite directory entry "DEVICE_DIR/Comp_Dir_Entry_" + entry: the record node at relIndex
// and the members Slot, Begin_Index, No_Pars at dataPosition, +1, +2 (mode 16, locked). The caller sets the
// members' initial values afterwards (SetCompDirEntryValues). A dataPosition of 32766 or more raises
// Overflow (6) before anything is added.
void AddCompDirEntry(platform::runtime::Parameters& parameters, std::string_view entry, int16_t relIndex,
                     int16_t dataPosition);

// Sets the initial values of an entry's three members (each looked up by path); a missing member raises
// "Object variable or With block variable not set" (91).
void SetCompDirEntryValues(platform::runtime::Parameters& parameters, std::string_view entry, int16_t slot,
                           int16_t beginIndex, int16_t numberOfParameters);

} // namespace blocks::tables
