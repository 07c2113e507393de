#include "datamodel/Channels.h"

#include "datamodel/FacadeServices.h"
#include "datamodel/clsDataModel.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <array>
#include <string_view>

namespace datamodel {
namespace {

struct ChannelRow {
    std::string_view name;
    bool output;
    int16_t slot;
    int16_t index;
    int16_t bitOffset;
    int16_t bitLength;
    int32_t valueChannel;
};

// Channel 2i-1 is the value and 2i the status of function-block slot i; 7/8 and 9/10 the outputs of slots 2
// and 3. The slave parameter set handling addresses the channels by these numbers.
constexpr std::array<ChannelRow, 10> ChannelTable{{
    {"AI1", false, 1, 26, 0, 32, 1},
    {"AI1_ST", false, 1, 26, 32, 8, 0},
    {"TOT2", false, 2, 26, 40, 32, 1},
    {"TOT2_ST", false, 2, 26, 72, 8, 0},
    {"TOT3", false, 3, 26, 80, 32, 1},
    {"TOT3_ST", false, 3, 26, 112, 8, 0},
    {"TOT2_SETTOT", true, 2, 29, 0, 8, 0},
    {"TOT2_MODETOT", true, 2, 30, 0, 8, 0},
    {"TOT3_SETTOT", true, 3, 29, 0, 8, 0},
    {"TOT3_MODETOT", true, 3, 30, 0, 8, 0},
}};

void AddChannel(platform::runtime::DTMContext& context, const std::string& name, int16_t auxIndex,
                int16_t slot, int16_t index, int16_t bitOffset, int16_t bitLength, int32_t valueChannel,
                int32_t direction) {
    auto& parameters = context.Parameters();
    IChannelFactory* factory = DataModelOf(parameters).ChannelFactory();
    if (factory == nullptr) {
        throw platform::com::ComError(91, {}, "AddChannel");
    }
    NewChannel created = factory->CreateChannel(context);
    if (!created.channel || !created.parameter) {
        throw platform::com::ComError(91, {}, "AddChannel");
    }
    auto model = parameters.DataModel();
    auto& parameter = *created.parameter;
    parameter.Name = name;
    parameter.Vendor = model->IPrivateDataModel_DTMVendor();
    parameter.Version = model->IPrivateDataModel_DTMVersion();
    parameter.Date = model->IPrivateDataModel_DTMDate();
    parameter.Descriptor = model->IPrivateDataModel_DTMDescriptor();
    parameter.Tag = parameter.Name;
    parameter.ChannelId = parameter.Name;
    parameter.Protected = false;
    parameter.ChannelNumber = parameters.Channels().Count() + 1;
    parameter.ValueChannel = valueChannel;
    parameter.Direction = direction;
    parameter.Label = parameter.Name;
    parameter.Extended = false;
    parameter.AuxIndex = auxIndex;
    parameter.Slot = slot;
    parameter.Index = index;
    parameter.BitOffset = bitOffset;
    parameter.BitLength = bitLength;
    parameters.Channels().Add(created.channel);
}

} // namespace

void CreateChannels(platform::runtime::DTMContext& context) {
    if (DataModelOf(context.Parameters()).ChannelFactory() == nullptr) {
        return;
    }
    for (const auto& row : ChannelTable) {
        const std::string name(row.name);
        if (row.output) {
            AddOutputChannel(context, name, 0, row.slot, row.index, row.bitOffset, row.bitLength,
                             row.valueChannel);
        } else {
            AddInputChannel(context, name, 0, row.slot, row.index, row.bitOffset, row.bitLength,
                            row.valueChannel);
        }
    }
}

void AddInputChannel(platform::runtime::DTMContext& context, const std::string& name, int16_t auxIndex,
                     int16_t slot, int16_t index, int16_t bitOffset, int16_t bitLength,
                     int32_t valueChannel) {
    AddChannel(context, name, auxIndex, slot, index, bitOffset, bitLength, valueChannel, 0);
}

void AddOutputChannel(platform::runtime::DTMContext& context, const std::string& name, int16_t auxIndex,
                      int16_t slot, int16_t index, int16_t bitOffset, int16_t bitLength,
                      int32_t valueChannel) {
    AddChannel(context, name, auxIndex, slot, index, bitOffset, bitLength, valueChannel, 1);
}

} // namespace datamodel
