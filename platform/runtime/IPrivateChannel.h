// IPrivateChannel: the interface through which the runtime's channel collection holds a channel.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>

namespace platform::runtime {

// Implemented by the DTM's channel objects; ChannelCollection::Add sets the parent.
class IPrivateChannel {
public:
    virtual ~IPrivateChannel() = default;

    // The collection holding the channel; not owned (the collection outlives its channels' use of it).
    virtual void IPrivateChannel_Parent(ChannelCollection* parent) = 0;
    virtual ChannelCollection* IPrivateChannel_Parent() const = 0;
    virtual void IPrivateChannel_ChannelId(const std::string& value) = 0;
    virtual std::string IPrivateChannel_ChannelId() const = 0;
    virtual void IPrivateChannel_Active(bool value) = 0;
    virtual bool IPrivateChannel_Active() const = 0;
    virtual std::string IPrivateChannel_ProtocolId() const = 0;
    virtual bool IPrivateChannel_InitNew(const platform::com::Variant& arg1,
                                         const platform::com::Variant& arg2) = 0;
    virtual bool IPrivateChannel_ReadFromPropBag(platform::com::PropertyBag& bag, DTMContext& context) = 0;
    virtual bool IPrivateChannel_WriteToPropBag(platform::com::PropertyBag& bag, DTMContext& context) = 0;
    virtual bool IPrivateChannel_ReadFromChannelParameter(ProfibusChannelParameter& parameter,
                                                          DTMContext& context) = 0;
    virtual bool IPrivateChannel_WriteToChannelParameter(ProfibusChannelParameter& parameter,
                                                         DTMContext& context) = 0;
};

} // namespace platform::runtime
