// FacadeServices: the seams through which the data model reaches the DTM facade's channels, its slave
// parameter set handler and its per-instance state.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>

namespace datamodel {

class clsDataElement;

// A new process-data channel and its channel-parameter object, which stays the same object for the
// channel's whole life (the model build fills it, the slave parameter set handling rewrites it).
struct NewChannel {
    std::shared_ptr<platform::runtime::IPrivateChannel> channel;
    std::shared_ptr<platform::runtime::ProfibusChannelParameter> parameter;
};

// Creates the facade's channel objects. Called by the model build once per channel; the channel comes back
// active, with a fresh parameter object whose ProtocolId is the PROFIBUS DP protocol id. A null channel or
// parameter ends the build with error 91.
class IChannelFactory {
public:
    virtual ~IChannelFactory() = default;
    virtual NewChannel CreateChannel(platform::runtime::DTMContext& context) = 0;
};

// The capability of a channel in Parameters::Channels to hand out its channel-parameter object; a channel
// without it counts as unprotected in the channel-assignment validation.
class IProfibusChannel {
public:
    virtual ~IProfibusChannel() = default;
    virtual std::shared_ptr<platform::runtime::ProfibusChannelParameter> ProfibusChannelParameter() = 0;
};

// The facade's change handler of the slave parameter set, called by the change propagation for every element
// whose block type lies outside 0 to 4. Its announcements re-enter the propagation at a deeper level.
class ISlaveBusParamSetHandler {
public:
    virtual ~ISlaveBusParamSetHandler() = default;
    virtual void OnSlaveBusParamSetElementChanged(const std::shared_ptr<clsDataElement>& element,
                                                  platform::runtime::Parameters& parameters,
                                                  int32_t level) = 0;
};

// The capability of the object held as DTMContext::DTMState that rebuilds the navigation captions.
class INavigationStructure {
public:
    virtual ~INavigationStructure() = default;
    virtual void UpdateNavigationStructure(platform::runtime::DTMContext& context) = 0;
};

// Calls UpdateNavigationStructure on the context's state object when it has that capability; a context
// without a state object, or one that lacks the capability, is skipped. Failures of the call reach the
// caller.
void UpdateNavigationStructure(platform::runtime::DTMContext& context);

} // namespace datamodel
