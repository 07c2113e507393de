// Row interpreter of the block tables and the composite directory entry.
#include "blocks/tables/BlockTable.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/ModelBuild.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/Parameters.h"

#include <array>
#include <limits>
#include <string>

namespace blocks::tables {
namespace {

using platform::com::ComError;
using platform::com::Variant;

constexpr int32_t errObjectNotSet = 91;

std::string FullPath(const BlockScope& scope, const BlockRow& row, std::string_view path) {
    if (row.absolutePath) {
        return std::string(path);
    }
    std::string full(scope.prefix);
    full += path;
    return full;
}

std::shared_ptr<datamodel::clsDataElement> LookUp(platform::runtime::Parameters& parameters,
                                                  const std::string& path) {
    auto element = std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw ComError(errObjectNotSet, "Object variable or With block variable not set",
                       "SetCompDirEntryValues");
    }
    return element;
}

} // namespace

Variant InitValue::ToVariant() const {
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Integer:
        return Variant::Integer(static_cast<int16_t>(whole));
    case Kind::Long:
        return Variant::Long(static_cast<int32_t>(whole));
    case Kind::Single:
        return Variant::Single(static_cast<float>(real));
    case Kind::Double:
        return Variant::Double(real);
    case Kind::Byte:
        return Variant::Byte(static_cast<uint8_t>(whole));
    case Kind::Text:
        return Variant::String(std::string(text));
    case Kind::Blanks:
        return Variant::String(std::string(static_cast<size_t>(count > 0 ? count : 0), ' '));
    case Kind::Padded: {
        std::string padded(text);
        if (count > 0 && padded.size() < static_cast<size_t>(count)) {
            padded.append(static_cast<size_t>(count) - padded.size(), ' ');
        }
        return Variant::String(std::move(padded));
    }
    case Kind::HexBytes:
        return datamodel::HexStrToByteArray(text);
    }
    return {};
}

ElementRef ApplyBlockRow(platform::runtime::Parameters& parameters, const BlockScope& scope,
                         const BlockRow& row) {
    std::optional<std::string> anchor;
    if (!row.anchor.empty()) {
        anchor = FullPath(scope, row, row.anchor);
    }
    ElementRef element = datamodel::AddParameter(parameters, FullPath(scope, row, row.path),
                                                 row.initial.ToVariant(), row.type, row.length, anchor);

    if (row.mode) {
        element->ElementMode = *row.mode;
    }
    switch (row.addressing) {
    case RowAddressing::BlockTypeAndNumber:
        element->BlockType = scope.blockType;
        element->BlockNumber = scope.blockNumber;
        break;
    case RowAddressing::NumberOnly:
        element->BlockNumber = scope.blockNumber;
        break;
    case RowAddressing::None:
        element->BlockType = datamodel::pbfNoneBlock;
        break;
    }
    if (row.relIndex >= 0) {
        element->RelIndex = row.relIndex;
    }
    if (row.dataPos >= 0) {
        element->DataPosition = row.dataPos;
    }
    if (row.flags) {
        element->StatusFlags(*row.flags);
    }
    if (row.unit != 0) {
        element->nInitUnit = row.unit;
    }
    if (row.level) {
        element->RequiredUserLevel = *row.level;
    }
    if (row.accessMask) {
        element->AccessMask = *row.accessMask;
    }
    if (row.controlType) {
        element->ControlType(*row.controlType);
    }
    if (!row.valueFormat.empty()) {
        element->ValueFormat = std::string(row.valueFormat);
    }
    if (row.rawByteOrder) {
        element->RawByteOrder = *row.rawByteOrder;
    }
    if (row.validity) {
        element->Validity(*row.validity);
    }
    if (row.paramOptional) {
        element->ParamOptional(*row.paramOptional);
    }
    if (row.extraAccess) {
        element->ExtraAccess = *row.extraAccess;
    }
    if (row.finalInitial) {
        element->InitialValue = row.finalInitial->ToVariant();
    }
    if (row.range) {
        element->SetRange(row.range->index, row.range->min.ToVariant(), row.range->max.ToVariant());
    }
    return element;
}

std::vector<ElementRef> ApplyBlockRows(platform::runtime::Parameters& parameters, const BlockScope& scope,
                                       std::span<const BlockRow> rows) {
    std::vector<ElementRef> elements;
    elements.reserve(rows.size());
    for (const auto& row : rows) {
        elements.push_back(ApplyBlockRow(parameters, scope, row));
    }
    return elements;
}

void AddCompDirEntry(platform::runtime::Parameters& parameters, std::string_view entry, int16_t relIndex,
                     int16_t dataPosition) {
    // The member positions are 16-bit sums; check them before adding anything so that a failed entry
    // leaves no half-declared record behind.
    if (dataPosition > std::numeric_limits<int16_t>::max() - 2) {
        throw ComError::Overflow("AddCompDirEntry");
    }
    using namespace datamodel;
    const std::string prefix = "DEVICE_DIR/Comp_Dir_Entry_" + std::string(entry) + "/";
    const BlockScope scope{.prefix = prefix, .blockType = pbfDeviceDirectory, .blockNumber = 0};
    const std::array<BlockRow, 4> rows{{
        // The node keeps the add-parameter mode; its members are marked 16 so that no upload or download
        // of the data set touches the directory.
        {.path = "", .type = vtRecord, .relIndex = relIndex},
        {.path = "Slot",
         .type = vtUnsigned8,
         .initial = InitValue::Integer(1),
         .relIndex = relIndex,
         .dataPos = dataPosition,
         .mode = emDataSetMember,
         .flags = sfLocked},
        {.path = "Begin_Index",
         .type = vtUnsigned8,
         .initial = InitValue::Integer(16),
         .relIndex = relIndex,
         .dataPos = static_cast<int16_t>(dataPosition + 1),
         .mode = emDataSetMember,
         .flags = sfLocked},
        {.path = "No_Pars",
         .type = vtUnsigned16,
         .initial = InitValue::Integer(0),
         .relIndex = relIndex,
         .dataPos = static_cast<int16_t>(dataPosition + 2),
         .mode = emDataSetMember,
         .flags = sfLocked},
    }};
    ApplyBlockRows(parameters, scope, rows);
}

void SetCompDirEntryValues(platform::runtime::Parameters& parameters, std::string_view entry, int16_t slot,
                           int16_t beginIndex, int16_t numberOfParameters) {
    const std::string prefix = "DEVICE_DIR/Comp_Dir_Entry_" + std::string(entry) + "/";
    LookUp(parameters, prefix + "Slot")->InitialValue = Variant::Integer(slot);
    LookUp(parameters, prefix + "Begin_Index")->InitialValue = Variant::Integer(beginIndex);
    LookUp(parameters, prefix + "No_Pars")->InitialValue = Variant::Integer(numberOfParameters);
}

} // namespace blocks::tables
