// Channels: the ten process-data channels of the device, created at the end of every model build.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace datamodel {

// Adds the AI value and status, the two totalizers' values and statuses (inputs) and the totalizers'
// SET_TOT and MODE_TOT (outputs), in that order, through the model's channel factory. A model without a
// channel factory (not wired to a facade) gets no channels. A failure at one channel leaves the channels
// before it in the collection.
void CreateChannels(platform::runtime::DTMContext& context);

// One channel with its channel parameters: name, the DTM's identity texts and date, tag, id and label equal
// to the name, unprotected, numbered after the channels already present, direction 0 (input) or 1 (output).
void AddInputChannel(platform::runtime::DTMContext& context, const std::string& name, int16_t auxIndex,
                     int16_t slot, int16_t index, int16_t bitOffset, int16_t bitLength, int32_t valueChannel);
void AddOutputChannel(platform::runtime::DTMContext& context, const std::string& name, int16_t auxIndex,
                      int16_t slot, int16_t index, int16_t bitOffset, int16_t bitLength,
                      int32_t valueChannel);

} // namespace datamodel
