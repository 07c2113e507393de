// DataModel_P3_FB_AI: the analog-input function block table ("FUNC/n/AI/") and its change handlers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace datamodel {
class clsDataElement;
}
namespace platform::runtime {
class DTMContext;
class Parameters;
} // namespace platform::runtime

namespace blocks::tables {

// "FUNC/" + n in decimal (a minus sign for a negative n) + "/AI/".
std::string GetAIBlockPathPrefix(int16_t blockNumber);

// Declares the block's directory entry "FB_" + n (values 1, 16, 46) and the block's 85 elements in table
// order. Errors of the container pass to the caller; the elements added before stay.
void CreateAIParameters(int16_t blockNumber, platform::runtime::DTMContext& context);

// Follows a change of MODE_BLK/Actual (locks and dynamic flag of the output), OUT_SCALE/DecPoint (announces
// the formatted values) and FSAFE_TYPE (validity of FSAFE_VALUE) of block blockNumber; anything else, or an
// element of another block, is left alone. A lookup that finds nothing raises error 91.
void AIParameterChanged(int16_t blockNumber, const std::shared_ptr<datamodel::clsDataElement>& element,
                        platform::runtime::DTMContext& context);

// Follows a change of OUT_SCALE/Unit (converts the thirteen values measured in it) and of OUT_UNIT_TEXT (the
// text of unit code 1995) of the element's block. bNoNotify true changes values and texts but announces
// nothing (the language pass).
void AIUnitParameterChanged(const std::shared_ptr<datamodel::clsDataElement>& element,
                            platform::runtime::Parameters& parameters, bool bNoNotify);

} // namespace blocks::tables
