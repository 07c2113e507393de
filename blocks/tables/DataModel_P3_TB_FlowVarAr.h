// DataModel_P3_TB_FlowVarAr: the flow transducer block table ("TRANS/n/FlowVarAr/") and its change handler.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace datamodel {
class clsDataElement;
}
namespace platform::runtime {
class DTMContext;
}

namespace blocks::tables {

// "TRANS/" + n in decimal + "/FlowVarAr/"; no failure.
std::string GetTBBlockPathPrefix(int16_t blockNumber);

// Declares the block's directory entry "TB_" + n (values 4, 16, 82) and the block's 47 elements in table
// order. LOW_FLOW_CUTOFF is writable only when the settings file says so ([Advanced] "LowFlowCutoffWritable",
// then "LowFlowCutoffRangeValidation"), read once per build; a missing file or key counts as not "TRUE".
// Errors of the container pass to the caller; the elements added before stay.
void CreateTBFlowVarArParameters(int16_t blockNumber, platform::runtime::DTMContext& context);

// A change of MASS_FLOW_UNITS, VOLUME_FLOW_UNITS or ZERO_POINT_UNIT of block blockNumber moves the values
// measured in that unit into it, announcing each, and for the two flow units then the scaling of the AI
// blocks on the matching channel (277 mass, 273 volume). Any other element: nothing.
void TBFlowVarArParameterChanged(int16_t blockNumber,
                                 const std::shared_ptr<datamodel::clsDataElement>& element,
                                 platform::runtime::DTMContext& context);

// Converts PV_SCALE/Lo_Val, PV_SCALE/Up_Val and SIMULATE/Value of every AI block whose CHANNEL holds channel
// into the unit unitElement holds, announcing each. The blocks walked are 1 to the directory's initial
// "Number_FB"; a block without a CHANNEL element (a totalizer) is skipped.
void ConvertAIScalingForChannel(const std::shared_ptr<datamodel::clsDataElement>& unitElement,
                                const platform::com::Variant& channel,
                                platform::runtime::DTMContext& context);

} // namespace blocks::tables
