// SlaveBusParamSet: the PROFIBUS DP slave parameter set kept as bytes, hex text and module choices per
// function-block slot, and the placing of the ten process-data channels that follows from the choices.
#pragma once

#include "datamodel/FacadeServices.h"
#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace datamodel {
class clsDataElement;
} // namespace datamodel

namespace dtm {

// The elements that hold the set and its choices.
inline constexpr std::string_view BusMasterConfigurationPartPath = "~/BusMasterConfigurationPart";
inline constexpr std::string_view WholeStringPath = "SlaveBusParamSet_WholeString";
inline constexpr std::string_view ModuleChoicePathPrefix = "SlaveBusParamSet_FB";
inline constexpr std::string_view NumberFBPath = "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB";

// The slots the device has (one AI block, two totalizers); channels and choice elements exist for these only.
inline constexpr int16_t MaxFunctionBlockSlots = 3;

// "SlaveBusParamSet_FB" followed by the slot number.
std::string ModuleChoicePath(int16_t slot);

// The configuration identifier (hex text) of module choice 1 to 15; the empty text for any other value.
// The choice is compared as a number; a value that is not numeric has no identifier.
std::string ConfigurationIdentifier(const platform::com::Variant& choice);

// The number of slots that the set describes: the transient value of Number_FB, its initial value while the
// transient value is Empty, limited to 0..MaxFunctionBlockSlots (a larger count from a device or a document
// would name choice elements and channels that do not exist). A value that does not convert raises the
// conversion error; a missing Number_FB raises 91.
int16_t FunctionBlockSlotCount(platform::runtime::Parameters& parameters);

// Why a text is no usable slave parameter set, the empty text when it is one. A usable set has an even
// number of hex digits (either case), at least the 60 digits of the header up to Cfg_Data_Len, a
// Cfg_Data_Len (unsigned) of at least 2 whose Cfg_Data lies inside the text, and a whole length that
// Slave_Para_Len can state (at most 65535 bytes).
std::string SlaveBusParamSetFault(std::string_view text);
inline bool IsValidSlaveBusParamSet(std::string_view text) {
    return SlaveBusParamSetFault(text).empty();
}

// ---- The module's procedures ---------------------------------------------------------------------------
// Keeps bytes, hex text and choices in step; any other element is ignored:
//  - the byte element: the hex text becomes the bytes' text and is announced;
//  - the hex text: the bytes become the text's bytes, the choices are parsed from it, the bytes announced;
//  - a choice, at level 1 only: Cfg_Data and the lengths are rebuilt and the hex text announced.
// A new byte value or text that is no valid set (see SlaveBusParamSetFault, a value that is no byte array
// included) is rejected with a trace line: the changed element takes back the old set from its partner and
// nothing else changes. Failures of element look-ups reach the caller.
void OnSlaveBusParamSetElementChanged(const std::shared_ptr<datamodel::clsDataElement>& element,
                                      platform::runtime::Parameters& parameters, int32_t level);

// Rebuilds Cfg_Data_Len and Cfg_Data of the hex text from the choices of the slots (Slave_Para_Len is left to
// UpdateSlaveParaLen). False, with the text unchanged and a trace line, when the current text is no valid set
// or the result would be too long.
bool BuildCfgData(platform::runtime::Parameters& parameters);

// Rewrites Slave_Para_Len (the first four digits) from the text's length. A text shorter than four digits
// is left as it is.
void UpdateSlaveParaLen(datamodel::clsDataElement& wholeString);

// The text after the current Cfg_Data; the empty text when the Cfg_Data_Len field cannot be read or the
// Cfg_Data reaches the end.
std::string TailAfterCfgData(const datamodel::clsDataElement& wholeString);

// Sets each slot's choice that the Cfg_Data of the hex text names, announcing each one set; slots whose
// identifier is not recognised keep their choice. False, with nothing changed, when the text is no valid set.
bool ParseCfgData(platform::runtime::Parameters& parameters);

// Sets Active and the bit offset of the ten channels of Parameters::Channels from the choices: inputs in the
// order of the slots that carry input data (40 bits each, the status 32 bits after the value), the outputs of
// totalizer 3 after those of totalizer 2. An unexpected totalizer choice leaves its output channels as they
// are and writes the trace line "Select Case Error !!! " with the element's name. A channel collection with
// fewer channels raises Subscript out of range (9).
void SynchronizeChannelsWithSlaveBusParamSet(platform::runtime::DTMContext& context);

// For the facade after the frame has set a parameter document: copies the byte element as hex text into the
// whole-string element (not announced; the caller announces it). When the bytes are no valid set, they take
// back the set of the whole-string element (when that is valid), the text stays, a trace line is written and
// the answer is false.
bool CopyBusMasterConfigurationToWholeString(platform::runtime::Parameters& parameters);

// The change handler that the data model calls for every element outside the blocks.
class SlaveBusParamSetHandler : public datamodel::ISlaveBusParamSetHandler {
public:
    void OnSlaveBusParamSetElementChanged(const std::shared_ptr<datamodel::clsDataElement>& element,
                                          platform::runtime::Parameters& parameters, int32_t level) override;
};

} // namespace dtm
