// LanguageTexts: the elements' language-dependent texts from the dictionary, and the block path helpers.
#pragma once

#include "datamodel/DataElementTypes.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace datamodel {

class clsDataElement;

// The dictionary key of an element's texts: its Name for a physical-block element, otherwise its Name with
// every "/<BlockNumber>/" replaced by "/i/".
std::string TextKey(const clsDataElement& element);

// Gives every element of the container its label, description and help (required: a missing one raises and
// ends the load at that element) and its value lists, icon list and command error list (each optional on its
// own: an absent attribute leaves that member as it was) from "parameters_manu_spec", else "parameters",
// with the key references of "keys" expanded. A command error list that stays empty takes the one of the
// "~/Tag" entry. The DIAGNOSIS list is reduced to the bits DIAGNOSIS_MASK enables, unless the mask holds no
// bits yet.
void LoadLanguageTexts(platform::runtime::DTMContext& context);

// "DEVICE_DIR/", "PHYS/", "TRANS/1/FlowVarAr/" (for every number), "FUNC/<n>/AI/", "FUNC/<n>/TOT/"; "" for
// any other kind.
std::string GetBlockPathPrefix(int32_t kind, platform::runtime::DTMContext& context, int16_t blockNumber);
// The AI or totalizer prefix of the block whose "~/BLOCK/<n>" initial value is "AI" or "TOT"; "" otherwise.
std::string GetBlockPathByIndex(int16_t blockNumber, platform::runtime::DTMContext& context);
// Block number and block type of a navigation-tree function id; 0 and pbfNoneBlock for ids without a block.
int16_t GetBlockNumberFromViewId(int32_t functionId);
ProfibusBlockFlags GetBlockTypeFromViewId(int32_t functionId);
// The caption of a function block's tab; "" for a block number other than 1 to 3.
std::string GetBlockTabCaption(int16_t blockNumber, platform::runtime::DTMContext& context);

} // namespace datamodel
