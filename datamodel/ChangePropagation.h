// ChangePropagation: what follows from a change of one element (block handlers, tag mirror, dependencies,
// record status), the unit conversion of dependent elements and the channel-assignment validation.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>

namespace datamodel {

class clsDataElement;
class clsDataModel;

// Runs, in this order: the element's block change handlers by its BlockType (the slave parameter set handler
// for a type outside 0 to 4), the tag mirror between "~/Tag" and "PHYS/TAG_DESC" (level 1 only), the block's
// dependency handlers, and for a record node the copy of its communication-error field into its members.
// Every announcement re-enters the model one level deeper. Failures reach the caller.
void PropagateDataChanged(const std::shared_ptr<clsDataElement>& element,
                          platform::runtime::DTMContext& context, int32_t level);

// The dependency handlers of the element's block; bNoNotify true changes values, lists and formats without
// announcing.
void UpdateBlockDependencies(const std::shared_ptr<clsDataElement>& element,
                             platform::runtime::Parameters& parameters, bool bNoNotify);

// Called by the parameter link after every accepted edit; does nothing.
void EmptyParamHook(const std::shared_ptr<clsDataElement>& element,
                    platform::runtime::Parameters& parameters);

// When [ChannelAssignment] "ValidateChannel" of DTM.ini is exactly "True": locks "SlaveBusParamSet_FB1" to
// "FB3" while any channel is protected, unlocks them otherwise, and announces each. The channel passed is not
// consulted. Error 91 when one of the three elements is missing.
void ValidateChannelAssignment(const std::shared_ptr<platform::runtime::IPrivateChannel>& channel,
                               platform::runtime::DTMContext& context);

// Moves the device, transient and persistent value of element into the unit that unitElement holds as its
// value of the same kind. Each kind whose unit code differs takes the new code; its value is converted
// (and stored as a Single) only outside a whole-data-set change, when neither code is 1998 and the value is
// a finite number. A result beyond the Single range raises Overflow (6); the kinds done before keep their
// new value and code, the failing kind and the rest keep their old pair. Announces nothing.
void ConvertElementToUnit(clsDataModel& model, clsDataElement& element, const clsDataElement& unitElement);

} // namespace datamodel
