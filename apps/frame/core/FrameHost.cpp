#include "apps/frame/core/FrameHost.h"

#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/BusSegment.h"
#include "apps/frame/core/DPV1Channel.h"
#include "dtm/DTMMain.h"
#include "dtm/DTMMainClasses.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/runtime/DTMContext.h"

#include <pugixml.hpp>

#include <sstream>

namespace frame {

namespace {

constexpr const char* DTMMainProgId = "RX38T906_4_02.DTMMain";

bool Fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

// The device-type document for IDtm_InitNew: the first device type the DTM information names, in the
// device-type document's own root.
std::string DeviceTypeFromInformation(const std::string& information) {
    pugi::xml_document document;
    if (!document.load_string(information.c_str())) {
        return {};
    }
    const pugi::xml_node type =
        document.select_node("/FDT/DtmInfo/DtmDeviceTypes/*[local-name()='DtmDeviceType']").node();
    if (!type) {
        return {};
    }
    pugi::xml_document result;
    pugi::xml_node root = result.append_child("FDT");
    root.append_attribute("xmlns") = "x-schema:DTMDeviceTypeSchema.xml";
    root.append_attribute("xmlns:fdt") = "x-schema:FDTDataTypesSchema.xml";
    root.append_copy(type);
    std::ostringstream out;
    result.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

std::string UserDocument(int32_t userLevel) {
    return "<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"" +
           std::to_string(userLevel) + "\"/></FDT>";
}

} // namespace

// ---- InstanceHost ---------------------------------------------------------------------------------------

InstanceHost::InstanceHost(FrameHost& frame, std::string systemTag)
    : m_Frame(frame), m_SystemTag(std::move(systemTag)) {}

InstanceHost::~InstanceHost() {
    *m_Alive = false;
}

int InstanceHost::Count(const std::string& kind) const {
    int count = 0;
    for (const Notification& notification : m_Notifications) {
        count += notification.Kind == kind ? 1 : 0;
    }
    return count;
}

void InstanceHost::Record(std::string kind, const std::string& systemTag, const std::string& invokeId,
                          bool success) {
    m_Notifications.push_back({std::move(kind), systemTag, invokeId, success, m_CallDepth});
}

void InstanceHost::Queue(std::function<void()> reaction) {
    m_Reactions.push_back(std::move(reaction));
    if (m_CallDepth == 0 && !m_DrainPosted) {
        // Outside a frame call the notification still comes from inside the instance (its handling of a loop
        // event): react on a later loop turn.
        m_DrainPosted = true;
        m_Frame.Loop().Post([self = weak_from_this()] {
            if (auto host = self.lock()) {
                host->m_DrainPosted = false;
                host->Drain();
            }
        });
    }
}

void InstanceHost::Drain() {
    while (m_CallDepth == 0 && !m_Reactions.empty()) {
        std::function<void()> reaction = std::move(m_Reactions.front());
        m_Reactions.pop_front();
        reaction();
    }
}

bool InstanceHost::IFdtContainer_SaveRequest(const std::string& systemTag) {
    Record("SaveRequest", systemTag);
    Queue([this] {
        if (!m_Dtm) {
            return;
        }
        platform::com::PropertyBag bag;
        if (Call([&] { return m_Dtm->Class_WriteProperties(bag); })) {
            m_SavedBag = bag;
            ++m_SavesDone;
            if (OnStored) {
                OnStored(m_SavedBag);
            }
        }
    });
    return true;
}

void InstanceHost::IDtmEvents_OnUploadFinished(const std::string& systemTag, const std::string& invokeId,
                                               bool success) {
    Record("OnUploadFinished", systemTag, invokeId, success);
}

void InstanceHost::IDtmEvents_OnDownloadFinished(const std::string& systemTag, const std::string& invokeId,
                                                 bool success) {
    Record("OnDownloadFinished", systemTag, invokeId, success);
}

void InstanceHost::IDtmEvents_OnFunctionChanged(const std::string& systemTag) {
    Record("OnFunctionChanged", systemTag);
    Queue([this] {
        if (m_Dtm) {
            m_Functions = Call([&] { return m_Dtm->IDtm_GetFunctions(""); });
        }
    });
}

void InstanceHost::IDtmEvents_OnPreparedToRelease(const std::string& systemTag) {
    Record("OnPreparedToRelease", systemTag);
    m_PreparedToRelease = true;
    // Never destroyed inside its own call.
    Queue([this] { m_Dtm.reset(); });
}

void InstanceHost::IDtmEvents_OnPreparedToReleaseCommunication(const std::string& systemTag) {
    Record("OnPreparedToReleaseCommunication", systemTag);
}

void InstanceHost::IDtmEvents_OnParameterChanged(const std::string& systemTag, const std::string& path) {
    Record("OnParameterChanged", systemTag, path);
}

void InstanceHost::IDtmEvents_PrintRequest(const std::string& systemTag, const std::string& functionCall) {
    Record("PrintRequest", systemTag, functionCall);
}

void InstanceHost::IDtmEvents_FunctionFinished(const std::string& invokeId, bool success) {
    Record("FunctionFinished", m_SystemTag, invokeId, success);
}

bool InstanceHost::Environment(std::string* error) {
    if (!Call([&] { return m_Dtm->IDtm_Environment(m_SystemTag, shared_from_this()); })) {
        return Fail(error, "the instance refused its environment (system tag '" + m_SystemTag + "')");
    }
    return true;
}

bool InstanceHost::ConfigureUser(std::string* error) {
    const FrameOptions& options = m_Frame.Options();
    if (!Call([&] { return m_Dtm->IDtm_Config(UserDocument(options.UserLevel)); })) {
        return Fail(error, "the instance refused the user level " + std::to_string(options.UserLevel));
    }
    if (!Call([&] { return m_Dtm->IDtm_SetLanguage(options.LanguageId); })) {
        return Fail(error, "the instance refused the language " + std::to_string(options.LanguageId));
    }
    return true;
}

namespace {

std::shared_ptr<dtm::DTMMain> CreateDtm(platform::loop::EventLoop& loop,
                                        const std::shared_ptr<MessageScript>& messages) {
    platform::com::ClassRegistry& registry = platform::com::ClassRegistry::Instance();
    if (!registry.IsRegistered(DTMMainProgId)) {
        dtm::RegisterDTMMainClasses(registry);
    }
    auto dtm = std::dynamic_pointer_cast<dtm::DTMMain>(registry.Create(DTMMainProgId));
    if (dtm) {
        dtm->Context()->Loop(&loop);
        dtm->Context()->MessageBoxService(messages);
    }
    return dtm;
}

} // namespace

bool InstanceHost::CreateNew(std::string* error) {
    try {
        m_Dtm = CreateDtm(m_Frame.Loop(), m_Frame.MessageService());
    } catch (const std::exception& e) {
        return Fail(error, std::string("cannot create the DTM: ") + e.what());
    }
    if (!m_Dtm || !Call([&] { return m_Dtm->Class_InitProperties(); })) {
        return Fail(error, "cannot create the DTM");
    }
    const std::string deviceType =
        DeviceTypeFromInformation(Call([&] { return m_Dtm->IDtmInformation_GetInformation(); }));
    if (deviceType.empty()) {
        return Fail(error, "the DTM information names no device type");
    }
    if (!Environment(error)) {
        return false;
    }
    if (!Call([&] { return m_Dtm->IDtm_InitNew(deviceType); })) {
        return Fail(error, "the instance refused its device type");
    }
    return ConfigureUser(error);
}

bool InstanceHost::Restore(platform::com::PropertyBag& bag, std::string* error) {
    try {
        m_Dtm = CreateDtm(m_Frame.Loop(), m_Frame.MessageService());
    } catch (const std::exception& e) {
        return Fail(error, std::string("cannot create the DTM: ") + e.what());
    }
    if (!m_Dtm) {
        return Fail(error, "cannot create the DTM");
    }
    if (!Call([&] { return m_Dtm->Class_ReadProperties(bag); })) {
        return Fail(error, "the instance '" + m_SystemTag + "' cannot be restored from its property bag");
    }
    return Environment(error) && ConfigureUser(error);
}

bool InstanceHost::SetCommunication(std::string* error) {
    const std::shared_ptr<DPV1Channel>& channel = m_Frame.Channel();
    if (!Call([&] { return m_Dtm->IDtm_SetCommunication(channel); })) {
        return Fail(error, "the instance refused the communication channel");
    }
    return true;
}

bool InstanceHost::Transfer(bool download, std::string* error) {
    const std::string kind = download ? "OnDownloadFinished" : "OnUploadFinished";
    const std::string what = download ? "download" : "upload";
    const std::string invokeId = platform::com::NewGuidString(false);
    const bool accepted = Call([&] {
        return download ? m_Dtm->IDtmOnlineParameter_DownloadRequest(invokeId, "")
                        : m_Dtm->IDtmOnlineParameter_UploadRequest(invokeId, "");
    });
    if (!accepted) {
        return Fail(error, "the instance refused the " + what);
    }
    const Notification* finished = nullptr;
    auto findFinished = [&] {
        for (const Notification& notification : m_Notifications) {
            if (notification.Kind == kind && notification.InvokeId == invokeId) {
                finished = &notification;
                return true;
            }
        }
        return false;
    };
    if (!m_Frame.PumpUntil(findFinished, m_Frame.Options().TransferTimeoutMs)) {
        return Fail(error, "the " + what + " did not finish");
    }
    if (!finished->Success) {
        return Fail(error, "device error: the " + what + " failed");
    }
    return true;
}

bool InstanceHost::Upload(std::string* error) {
    return Transfer(false, error);
}
bool InstanceHost::Download(std::string* error) {
    return Transfer(true, error);
}

bool InstanceHost::ReleaseCommunication(std::string* error) {
    const int before = Count("OnPreparedToReleaseCommunication");
    if (!Call([&] { return m_Dtm->IDtm_PrepareToReleaseCommunication(); })) {
        return Fail(error, "the instance cannot shut down its communication");
    }
    if (!m_Frame.PumpUntil([&] { return Count("OnPreparedToReleaseCommunication") > before; },
                           m_Frame.Options().TransferTimeoutMs)) {
        return Fail(error, "the instance did not end its communication");
    }
    if (!Call([&] { return m_Dtm->IDtm_ReleaseCommunication(); })) {
        return Fail(error, "the instance refused to release its channel");
    }
    return true;
}

bool InstanceHost::Store(platform::com::PropertyBag& bag, std::string* error) {
    platform::com::PropertyBag written;
    if (!m_Dtm || !Call([&] { return m_Dtm->Class_WriteProperties(written); })) {
        return Fail(error, "the instance cannot be stored");
    }
    bag = std::move(written);
    return true;
}

bool InstanceHost::Release(std::string* error) {
    if (!m_Dtm) {
        return true;
    }
    if (!Call([&] { return m_Dtm->IDtm_PrepareToRelease(); })) {
        return Fail(error, "the instance refused to be released");
    }
    return true;
}

// ---- FrameHost ------------------------------------------------------------------------------------------

FrameHost::FrameHost(FrameOptions options)
    : m_Options(std::move(options)), m_Messages(std::make_shared<MessageScript>(m_Options.Answers)),
      m_Segment(std::make_shared<BusSegment>()) {}

FrameHost::~FrameHost() = default;

const std::shared_ptr<devsim::SimulatedDevice>& FrameHost::DevicePtr() {
    if (!m_Device) {
        m_Device =
            devsim::SimulatedDevice::Create(devsim::DefaultBusAddress, [this] { return m_Loop.Now(); });
        m_Segment->Attach(m_Device);
    }
    return m_Device;
}

devsim::SimulatedDevice& FrameHost::Device() {
    return *DevicePtr();
}

const std::shared_ptr<DPV1Channel>& FrameHost::Channel() {
    if (!m_Channel) {
        DevicePtr();
        m_Channel = std::make_shared<DPV1Channel>(m_Loop, m_Segment, m_Options.Timing);
    }
    return m_Channel;
}

std::shared_ptr<InstanceHost> FrameHost::NewHost(const std::string& systemTag) {
    return std::make_shared<InstanceHost>(*this, systemTag);
}

void FrameHost::Pump() {
    m_Loop.RunUntilIdle();
}

bool FrameHost::PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) {
    constexpr int64_t stepMs = 5;
    const int64_t start = m_Loop.Now();
    m_Loop.RunUntilIdle();
    while (!done()) {
        if (m_Loop.Now() - start >= timeoutMs) {
            return false;
        }
        m_Loop.Advance(stepMs);
    }
    return true;
}

} // namespace frame
