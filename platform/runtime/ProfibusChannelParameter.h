// ProfibusChannelParameter: the PROFIBUS attributes of one process-data channel.
#pragma once

#include "platform/com/Variant.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Plain attributes; the channel holds one for its whole life (the model build fills it, the slave
// parameter set handling rewrites it). Its document operations come with the channel side.
class ProfibusChannelParameter : public platform::com::Object {
public:
    std::string ClassName() const override { return "ProfibusChannelParameter"; }

    // The channel's name ("AI1", ...); also known as ChannelName.
    std::string Name;
    std::string& ChannelName() { return Name; }
    const std::string& ChannelName() const { return Name; }

    std::string ProtocolId;
    std::string Vendor;
    std::string Version;
    platform::com::Variant Date; // a Date variant
    std::string Descriptor;
    std::string Tag;
    std::string ChannelId;
    bool Protected = false;
    int32_t ChannelNumber = 0;
    int32_t ValueChannel = 0;
    int32_t Direction = 0; // 0 input, 1 output
    std::string Label;
    bool Extended = false;
    int16_t AuxIndex = 0;
    int16_t Slot = 0;
    int16_t Index = 0;
    int16_t BitOffset = 0;
    int16_t BitLength = 0;
};

} // namespace platform::runtime
