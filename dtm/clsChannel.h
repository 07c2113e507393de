// clsChannel: one FDT process-data channel of the DTM (a value or status of the cyclic data), with its
// PROFIBUS channel parameters.
#pragma once

#include "datamodel/FacadeServices.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/RuntimeFwd.h"

#include <memory>
#include <string>

namespace dtm {

// The FDT protocol id of PROFIBUS DP, which every channel reports.
inline constexpr const char* ProfibusDPProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";

// Created by the model build (through the channel factory) and held by the runtime's channel collection,
// which sets itself as the parent; the frame may keep the channel beyond that (shared ownership). Without a
// parent (not yet added, or its instance gone) the channel path and document are "" and a document is
// refused. The channel keeps nothing in the property bag itself.
class clsChannel : public platform::fdt::IFdtChannel,
                   public platform::runtime::IPrivateChannel,
                   public datamodel::IProfibusChannel,
                   public std::enable_shared_from_this<clsChannel> {
public:
    clsChannel();

    // The channel carries data in the present module configuration.
    bool Active = true;
    // The channel's attributes; the same object for the channel's whole life.
    std::shared_ptr<platform::runtime::ProfibusChannelParameter> ProfibusChannelParameter() override {
        return m_ProfibusChannelParameter;
    }

    // ---- IPrivateChannel -----------------------------------------------------------------------------
    void IPrivateChannel_Parent(platform::runtime::ChannelCollection* parent) override { m_Parent = parent; }
    platform::runtime::ChannelCollection* IPrivateChannel_Parent() const override { return m_Parent; }
    void IPrivateChannel_ChannelId(const std::string& value) override;
    std::string IPrivateChannel_ChannelId() const override;
    void IPrivateChannel_Active(bool value) override { Active = value; }
    bool IPrivateChannel_Active() const override { return Active; }
    std::string IPrivateChannel_ProtocolId() const override { return ProfibusDPProtocolId; }
    // True, nothing done.
    bool IPrivateChannel_InitNew(const platform::com::Variant& arg1,
                                 const platform::com::Variant& arg2) override;
    bool IPrivateChannel_ReadFromPropBag(platform::com::PropertyBag& bag,
                                         platform::runtime::DTMContext& context) override;
    bool IPrivateChannel_WriteToPropBag(platform::com::PropertyBag& bag,
                                        platform::runtime::DTMContext& context) override;
    // False, nothing done.
    bool IPrivateChannel_ReadFromChannelParameter(platform::runtime::ProfibusChannelParameter& parameter,
                                                  platform::runtime::DTMContext& context) override;
    bool IPrivateChannel_WriteToChannelParameter(platform::runtime::ProfibusChannelParameter& parameter,
                                                 platform::runtime::DTMContext& context) override;

    // ---- IFdtChannel ---------------------------------------------------------------------------------
    // The instance's system tag, "/", and the channel id; "" without a parent.
    std::string IFdtChannel_GetChannelPath() override;
    // The channel parameter document; "" without a parent. The arguments are not consulted.
    std::string IFdtChannel_GetChannelParameters(const std::string& parameterPath,
                                                 const std::string& protocolId) override;
    // Takes over a document of this channel's id: marks the channel collection modified, copies all
    // attributes and runs the channel-assignment check. False, the channel unchanged, for a document that
    // cannot be read, one of another channel id, or a channel without a parent. An error on the way answers
    // false with a trace line.
    bool IFdtChannel_SetChannelParameters(const std::string& parameterPath, const std::string& protocolId,
                                          const std::string& xmlDocument) override;

private:
    platform::runtime::DTMContext* GetParentDTMContext() const;
    void ExtractChannelData(const platform::runtime::ProfibusChannelParameter& source,
                            platform::runtime::DTMContext* context);

    std::shared_ptr<platform::runtime::ProfibusChannelParameter> m_ProfibusChannelParameter;
    // Not owned: the collection holding the channel; it detaches its channels when it is cleared or ends.
    platform::runtime::ChannelCollection* m_Parent = nullptr;
};

// Makes clsChannel objects for the model build.
class clsChannelFactory : public datamodel::IChannelFactory {
public:
    datamodel::NewChannel CreateChannel(platform::runtime::DTMContext& context) override;
};

} // namespace dtm
