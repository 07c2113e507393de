// ModelBuild: the add-parameter operation of every block table, the model build and the block addressing.
#pragma once

#include "datamodel/ChangePropagation.h"
#include "datamodel/IniHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The block tables include this header for AddParameter and find here, too, what their builders and
// handlers use of the model: DataModelOf, ConvertElementToUnit, ReadIniString and DTMIniFile.

namespace datamodel {

// The slave parameter set a new instance starts with (44 bytes as hex text, ident number "B7D2").
constexpr std::string_view DefaultSlaveBusParamSet =
    "002C0000000000000000000000000000000C00640A00B7D200000000000C4284080541848541848500020002";

// The number of function blocks; set to 3 by the build, read by the views to generalise stored paths.
extern int16_t FunctionBlockCount;

// The default byte length of a value type code (-1 for a text, 0 for records, byte arrays and decimals).
int32_t DefaultValueTypeLength(int32_t valueType);

// Creates an element with the standard settings (mode 144, user level 1, control type 1, no value format;
// a negative length takes the type's default), turns the initial value of a byte array with a length of at
// least 1 into that many bytes of the value passed (which must lie in 0..255: Overflow otherwise) unless it
// is Empty or an array, and adds it to the container with the anchors as given. The container's errors
// (a duplicate name: 457) reach the caller and nothing is added then.
std::shared_ptr<clsDataElement> AddParameter(platform::runtime::Parameters& parameters,
                                             const std::string& name,
                                             const platform::com::Variant& initialValue, int32_t valueType,
                                             int32_t length,
                                             const std::optional<std::string>& anchorPath = std::nullopt,
                                             const std::optional<std::string>& anchorPath2 = std::nullopt);

// Sets Slot and index from BlockType, BlockNumber and RelIndex: device directory slot 1 / RelIndex, physical
// block 0, transducer blocks 4, function blocks their block number, each with 16 + RelIndex (Overflow when
// that leaves 16 bits); other block types are left alone.
void ProcessBlockElements(clsDataElement& element);

// Deletes "\TraceInfoFile.txt" when it is larger than [TimeCritical] "TraceFileSizeInMB" megabytes (rounded
// half to even, at most 1000; a negative limit deletes any trace file). A missing or non-numeric setting, a
// missing file and every file error leave things as they are; nothing raises.
void CheckTraceFileSize(platform::runtime::DTMContext& context) noexcept;

// Builds the whole element set into the context's emptied container: extra unit rows, internal elements,
// trace-file size check, slave parameter set elements around the device directory, the block tables in their
// fixed order, the addressing pass and the process-data channels. Error 91 when the container has no
// clsDataModel, the model no block tables, or the device directory no Number_FB. A failure ends the build;
// the elements created before it stay.
void CreateDataModel(platform::runtime::DTMContext& context);

} // namespace datamodel
