// DTMContext: the per-instance runtime context and its sub-objects.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/CommunicationObject.h"
#include "platform/runtime/DTMDeviceInfo.h"
#include "platform/runtime/Dictionary.h"
#include "platform/runtime/GUIManager.h"
#include "platform/runtime/IPrivateFunctions.h"
#include "platform/runtime/MessageBoxService.h"
#include "platform/runtime/OnlineParameter.h"
#include "platform/runtime/ParameterXml.h"
#include "platform/runtime/Parameters.h"
#include "platform/runtime/User.h"
#include "platform/runtime/XmlHelper.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace platform::fdt {
class IDtm;
class IDtmEvents;
class IFdtContainer;
} // namespace platform::fdt

namespace platform::loop {
class EventLoop;
} // namespace platform::loop

namespace platform::runtime {

// One per DTM instance, shared (std::shared_ptr) by the facade, the views and the channels. It owns its
// sub-objects, which refer back to it; it is neither copied nor moved. The data model and the DTM state
// are co-owned; either must hold the context only weakly (or receive it per call, as the model does).
class DTMContext {
public:
    DTMContext();
    DTMContext(const DTMContext&) = delete;
    DTMContext& operator=(const DTMContext&) = delete;
    ~DTMContext();

    runtime::Parameters& Parameters() { return m_Parameters; }
    runtime::Dictionary& Dictionary() { return m_Dictionary; }
    runtime::XmlHelper& XmlHelper() { return m_XmlHelper; }
    runtime::User& User() { return m_User; }
    runtime::OnlineParameter& OnlineParameter() { return m_OnlineParameter; }
    runtime::CommManager& CommManager() { return m_CommManager; }
    runtime::GUIManager& GUIManager() { return m_GUIManager; }
    runtime::DTMDeviceInfo& DTMDeviceInfo() { return m_DTMDeviceInfo; }
    runtime::ParameterXml& ParameterXml() { return m_ParameterXml; }

    // Wires the instance's parts into the context: the DTM object (held weakly: it owns the context; pass
    // it once it is owned by a shared_ptr, e.g. weak_from_this() after construction), the data model
    // (Parameters::DataModel), the communication object (CommunicationObject) and the function manager
    // (Functions). A null part leaves that slot as it was.
    void RegisterParts(std::weak_ptr<platform::fdt::IDtm> dtm, std::shared_ptr<IPrivateDataModel> dataModel,
                       std::shared_ptr<runtime::CommunicationObject> communicationObject,
                       std::shared_ptr<IPrivateFunctions> functions);
    // The DTM object, or nullptr when none is registered or it is gone.
    std::shared_ptr<platform::fdt::IDtm> Dtm() const { return m_Dtm.lock(); }
    // The function manager, or nullptr.
    std::shared_ptr<IPrivateFunctions> Functions() const { return m_Functions; }
    // A view's request to the function manager (print, save); false when none is registered.
    bool GUIRequest(GUIRequestCode requestCode, const platform::com::Variant& data,
                    const std::string& text = {});

    // The frame's container of the instance, held weakly (the frame owns it); nullptr when none or gone.
    std::shared_ptr<platform::fdt::IFdtContainer> Container() const { return m_Container.lock(); }
    void Container(const std::shared_ptr<platform::fdt::IFdtContainer>& container) {
        m_Container = container;
    }

    // False after the frame forbade the DTM's own dialogs (IDtm_PrivateDialogEnabled): MsgBox then shows
    // nothing and answers the default button, ShowMessage shows nothing. True at start.
    bool PrivateDialogEnabled() const { return m_PrivateDialogEnabled; }
    void PrivateDialogEnabled(bool enabled) { m_PrivateDialogEnabled = enabled; }

    // The instance's stored state: the device info (DTMDeviceInfo::WriteToPropertyBag), every element
    // (Parameters::Save) and every channel (IPrivateChannel_WriteToPropBag). Afterwards the data set and
    // the channel list count as unmodified. True when every part answered true.
    bool SaveToPropertyBag(platform::com::PropertyBag& bag);
    // Restores the elements (Parameters::Load) and the channels from the bag; the device info reads its
    // own part separately (DTMDeviceInfo::ReadFromPropertyBag), before the model is built. Afterwards the
    // data set and the channel list count as unmodified. True when every part answered true.
    bool LoadFromPropertyBag(platform::com::PropertyBag& bag);
    // A parsed device-type record becomes the instance's type.
    void SetDeviceType(const runtime::DTMDeviceInfo& deviceType) { m_DTMDeviceInfo.Assign(deviceType); }

    // The instance's archive object with its type name, registered by the DTM state; held for the views.
    void RegisterArchive(std::shared_ptr<platform::com::Object> archive, const std::string& typeName,
                         const platform::com::Variant& option1 = {},
                         const platform::com::Variant& option2 = {});
    std::shared_ptr<platform::com::Object> Archive() const { return m_Archive; }
    const std::string& ArchiveTypeName() const { return m_ArchiveTypeName; }
    // The communication object; the context makes one, the facade may register its own.
    runtime::CommunicationObject& CommunicationObject() { return *m_CommunicationObject; }
    void CommunicationObject(std::shared_ptr<runtime::CommunicationObject> object);

    // The event loop the runtime posts its completions and timers to: the one set here, else
    // platform::loop::CurrentLoop() at the time of use (which throws std::logic_error when none is set).
    // The loop is not owned and must outlive the context's communication.
    platform::loop::EventLoop& Loop() const;
    void Loop(platform::loop::EventLoop* loop) { m_Loop = loop; }

    // The frame's notifications: the ones set here, else the container's (when it implements
    // fdt::IDtmEvents); nullptr until the frame hands either over.
    std::shared_ptr<platform::fdt::IDtmEvents> DTMEvents() const;
    void DTMEvents(std::shared_ptr<platform::fdt::IDtmEvents> events) { m_DTMEvents = std::move(events); }

    // The runtime's own message texts by key, in the GUI manager's language (German for a primary
    // language 7, English otherwise). An unknown key answers the key itself, so a missing text shows
    // what was meant.
    std::string GetText(const std::string& key) const;

    // The facade's per-instance state object, held for the facade and its views.
    std::shared_ptr<platform::com::Object> DTMState() const { return m_DTMState; }
    void DTMState(std::shared_ptr<platform::com::Object> state) { m_DTMState = std::move(state); }

    // The system tag the frame gave the instance.
    std::string SystemTag;

    // The installation folder that files (dictionaries) are found below; platform::os::InstallFolder()
    // unless set for this instance.
    std::string InstallFolder() const;
    void InstallFolder(std::string folder) { m_InstallFolder = std::move(folder); }

    // The service that answers message boxes; without one MsgBox answers the default button and
    // ShowMessage does nothing.
    void MessageBoxService(std::shared_ptr<IMessageBoxService> service) {
        m_MessageBoxService = std::move(service);
    }
    std::shared_ptr<IMessageBoxService> MessageBoxService() const { return m_MessageBoxService; }
    void ShowMessage(const std::string& text);
    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title = {});

    // Where the runtime reports failures it traps at its own boundaries (a view that throws while being
    // told of a change). The facade installs a tracer; without one they are dropped.
    using ErrorHandler = std::function<void(const std::string& procName, const std::exception& error)>;
    void OnError(ErrorHandler handler) { m_ErrorHandler = std::move(handler); }
    void ReportError(const std::string& procName, const std::exception& error) const;

private:
    runtime::Parameters m_Parameters;
    runtime::Dictionary m_Dictionary;
    runtime::XmlHelper m_XmlHelper;
    runtime::User m_User;
    runtime::OnlineParameter m_OnlineParameter;
    runtime::CommManager m_CommManager;
    runtime::GUIManager m_GUIManager;
    runtime::DTMDeviceInfo m_DTMDeviceInfo;
    runtime::ParameterXml m_ParameterXml;
    std::weak_ptr<platform::fdt::IDtm> m_Dtm;
    std::shared_ptr<IPrivateFunctions> m_Functions;
    std::weak_ptr<platform::fdt::IFdtContainer> m_Container;
    bool m_PrivateDialogEnabled = true;
    std::shared_ptr<platform::com::Object> m_Archive;
    std::string m_ArchiveTypeName;
    std::shared_ptr<runtime::CommunicationObject> m_CommunicationObject;
    platform::loop::EventLoop* m_Loop = nullptr;
    std::shared_ptr<platform::fdt::IDtmEvents> m_DTMEvents;
    std::shared_ptr<platform::com::Object> m_DTMState;
    std::string m_InstallFolder;
    std::shared_ptr<IMessageBoxService> m_MessageBoxService;
    ErrorHandler m_ErrorHandler;
};

} // namespace platform::runtime
