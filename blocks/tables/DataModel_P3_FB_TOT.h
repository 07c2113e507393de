// DataModel_P3_FB_TOT: the totalizer function block table ("FUNC/n/TOT/") and its change handler.
#pragma once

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

// "FUNC/" + n in decimal (a minus sign for a negative n) + "/TOT/".
std::string GetTOTBlockPathPrefix(int16_t blockNumber);

// Declares the block's directory entry "FB_" + n (at byte 24 for block 2, 28 otherwise; values n, 16, 36)
// and the block's 72 elements. Block 2 totalizes the mass flow, every other number the volume flow; the
// limits are seeded from the transducer limits' initial values at this moment, so the transducer table must
// have been built. Errors pass to the caller; the elements added before stay.
void CreateTOTParameters(int16_t blockNumber, platform::runtime::DTMContext& context);

// A change of UNIT_TOT of block blockNumber converts the eleven values measured in it, announcing each
// before the next; any other element: nothing.
void TOTParameterChanged(int16_t blockNumber, const std::shared_ptr<datamodel::clsDataElement>& element,
                         platform::runtime::DTMContext& context);

} // namespace blocks::tables
