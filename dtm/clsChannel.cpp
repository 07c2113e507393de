#include "dtm/clsChannel.h"

#include "datamodel/ChangePropagation.h"
#include "datamodel/TraceHelpers.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <exception>

namespace dtm {
namespace {

using ChannelParameter = platform::runtime::ProfibusChannelParameter;

// The FDT methods are entered from the frame: nothing may escape into it.
template <typename Result, typename Body>
Result Guarded(const char* place, platform::runtime::DTMContext* context, Result failure, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        datamodel::TraceLine(std::string("clsChannel-") + place, error.what(), context);
    } catch (...) {
        datamodel::TraceLine(std::string("clsChannel-") + place, "unknown error", context);
    }
    return failure;
}

} // namespace

clsChannel::clsChannel() : m_ProfibusChannelParameter(std::make_shared<ChannelParameter>()) {
    m_ProfibusChannelParameter->ProtocolId = ProfibusDPProtocolId;
}

void clsChannel::IPrivateChannel_ChannelId(const std::string& value) {
    m_ProfibusChannelParameter->ChannelId = value;
}

std::string clsChannel::IPrivateChannel_ChannelId() const {
    return m_ProfibusChannelParameter->ChannelId;
}

bool clsChannel::IPrivateChannel_InitNew(const platform::com::Variant&, const platform::com::Variant&) {
    return true;
}

bool clsChannel::IPrivateChannel_ReadFromPropBag(platform::com::PropertyBag&,
                                                 platform::runtime::DTMContext&) {
    return true;
}

bool clsChannel::IPrivateChannel_WriteToPropBag(platform::com::PropertyBag&, platform::runtime::DTMContext&) {
    return true;
}

bool clsChannel::IPrivateChannel_ReadFromChannelParameter(ChannelParameter&, platform::runtime::DTMContext&) {
    return false;
}

bool clsChannel::IPrivateChannel_WriteToChannelParameter(ChannelParameter&, platform::runtime::DTMContext&) {
    return false;
}

platform::runtime::DTMContext* clsChannel::GetParentDTMContext() const {
    return m_Parent ? &m_Parent->DTMContext() : nullptr;
}

std::string clsChannel::IFdtChannel_GetChannelPath() {
    platform::runtime::DTMContext* context = GetParentDTMContext();
    if (context == nullptr) {
        return {};
    }
    return context->SystemTag + "/" + m_ProfibusChannelParameter->ChannelId;
}

std::string clsChannel::IFdtChannel_GetChannelParameters(const std::string&, const std::string&) {
    platform::runtime::DTMContext* context = GetParentDTMContext();
    if (context == nullptr) {
        return {};
    }
    return Guarded("IFdtChannel_GetChannelParameters", context, std::string(),
                   [&] { return m_ProfibusChannelParameter->WriteXml(*context); });
}

bool clsChannel::IFdtChannel_SetChannelParameters(const std::string& parameterPath, const std::string&,
                                                  const std::string& xmlDocument) {
    platform::runtime::DTMContext* context = GetParentDTMContext();
    datamodel::ChannelTraceLine("IFdtChannel_SetChannelParameters", parameterPath, context);
    if (context == nullptr) {
        return false;
    }
    return Guarded("IFdtChannel_SetChannelParameters", context, false, [&] {
        ChannelParameter read;
        if (!read.ReadXml(xmlDocument, *context)) {
            return false;
        }
        if (read.ChannelId != m_ProfibusChannelParameter->ChannelId) {
            return false;
        }
        m_Parent->SetModified(1);
        ExtractChannelData(read, context);
        datamodel::ValidateChannelAssignment(weak_from_this().lock(), *context);
        return true;
    });
}

void clsChannel::ExtractChannelData(const ChannelParameter& source, platform::runtime::DTMContext* context) {
    for (int32_t i = 1; i <= ChannelParameter::AttributeCount; ++i) {
        m_ProfibusChannelParameter->CopyAttribute(i, source);
        if (i == ChannelParameter::ProtectedAttribute) {
            datamodel::ChannelTraceLine("ExtractChannelData",
                                        m_ProfibusChannelParameter->Name +
                                            (source.Protected ? "Protected" : "Not Protected"),
                                        context);
        }
    }
}

datamodel::NewChannel clsChannelFactory::CreateChannel(platform::runtime::DTMContext&) {
    auto channel = std::make_shared<clsChannel>();
    return {channel, channel->ProfibusChannelParameter()};
}

} // namespace dtm
