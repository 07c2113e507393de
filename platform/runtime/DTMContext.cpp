#include "platform/runtime/DTMContext.h"

#include "platform/com/PropertyBag.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/loop/EventLoop.h"
#include "platform/os/Paths.h"
#include "platform/runtime/IPrivateChannel.h"

namespace platform::runtime {

DTMContext::DTMContext()
    : m_Parameters(*this), m_Dictionary(*this), m_OnlineParameter(*this), m_CommManager(*this),
      m_GUIManager(*this), m_CommunicationObject(std::make_shared<runtime::CommunicationObject>()) {}

DTMContext::~DTMContext() = default;

std::string DTMContext::InstallFolder() const {
    return m_InstallFolder.empty() ? platform::os::InstallFolder() : m_InstallFolder;
}

void DTMContext::ShowMessage(const std::string& text) {
    if (!m_PrivateDialogEnabled) {
        return;
    }
    if (auto service = m_MessageBoxService) {
        service->ShowMessage(text);
    }
}

int32_t DTMContext::MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
    if (!m_PrivateDialogEnabled) {
        return DefaultMsgBoxAnswer(buttons);
    }
    if (auto service = m_MessageBoxService) {
        return service->MsgBox(prompt, buttons, title);
    }
    return DefaultMsgBoxAnswer(buttons);
}

void DTMContext::ReportError(const std::string& procName, const std::exception& error) const {
    if (m_ErrorHandler) {
        try {
            m_ErrorHandler(procName, error);
        } catch (...) {
            // The handler is the last resort of a boundary; a failing tracer must not undo the trap.
        }
    }
}

void DTMContext::CommunicationObject(std::shared_ptr<runtime::CommunicationObject> object) {
    if (object) {
        m_CommunicationObject = std::move(object);
    }
}

void DTMContext::RegisterParts(std::weak_ptr<platform::fdt::IDtm> dtm,
                               std::shared_ptr<IPrivateDataModel> dataModel,
                               std::shared_ptr<runtime::CommunicationObject> communicationObject,
                               std::shared_ptr<IPrivateFunctions> functions) {
    if (!dtm.expired()) {
        m_Dtm = std::move(dtm);
    }
    if (dataModel) {
        m_Parameters.DataModel(std::move(dataModel));
    }
    CommunicationObject(std::move(communicationObject));
    if (functions) {
        m_Functions = std::move(functions);
    }
}

bool DTMContext::GUIRequest(GUIRequestCode requestCode, const platform::com::Variant& data,
                            const std::string& text) {
    std::shared_ptr<IPrivateFunctions> functions = m_Functions;
    if (!functions) {
        return false;
    }
    return functions->IPrivateFunctions_OnGUIRequest(*this, text, requestCode, data);
}

std::shared_ptr<platform::fdt::IDtmEvents> DTMContext::DTMEvents() const {
    if (m_DTMEvents) {
        return m_DTMEvents;
    }
    return std::dynamic_pointer_cast<platform::fdt::IDtmEvents>(m_Container.lock());
}

bool DTMContext::SaveToPropertyBag(platform::com::PropertyBag& bag) {
    m_DTMDeviceInfo.WriteToPropertyBag(bag);
    bool allTrue = m_Parameters.Save(bag);
    for (const auto& channel : m_Parameters.Channels()) {
        allTrue = channel->IPrivateChannel_WriteToPropBag(bag, *this) && allTrue;
    }
    m_Parameters.DataSetModified(0);
    return allTrue;
}

bool DTMContext::LoadFromPropertyBag(platform::com::PropertyBag& bag) {
    bool allTrue = m_Parameters.Load(bag);
    for (const auto& channel : m_Parameters.Channels()) {
        allTrue = channel->IPrivateChannel_ReadFromPropBag(bag, *this) && allTrue;
    }
    m_Parameters.DataSetModified(0);
    return allTrue;
}

void DTMContext::RegisterArchive(std::shared_ptr<platform::com::Object> archive, const std::string& typeName,
                                 const platform::com::Variant& /*option1*/,
                                 const platform::com::Variant& /*option2*/) {
    m_Archive = std::move(archive);
    m_ArchiveTypeName = typeName;
}

platform::loop::EventLoop& DTMContext::Loop() const {
    return m_Loop ? *m_Loop : platform::loop::CurrentLoop();
}

namespace {

struct RuntimeText {
    const char* key;
    const char* english;
    const char* german;
};

const RuntimeText RuntimeTexts[] = {
    {"cannot_start_param_upload", "The upload of the parameters cannot be started.",
     "Das Hochladen der Parameter kann nicht gestartet werden."},
    {"cannot_start_param_download", "The download of the parameters cannot be started.",
     "Das Herunterladen der Parameter kann nicht gestartet werden."},
    {"no_communication_channel", "There is no communication channel to the device.",
     "Es gibt keinen Kommunikationskanal zum Ger\xC3\xA4t."},
    {"device_identity_refused", "The connection was ended because the device type does not match.",
     "Die Verbindung wurde beendet, weil der Ger\xC3\xA4tetyp nicht passt."},
    {"communication_error", "The device did not answer.", "Das Ger\xC3\xA4t hat nicht geantwortet."},
    {"communication_aborted", "The connection to the device was interrupted.",
     "Die Verbindung zum Ger\xC3\xA4t wurde unterbrochen."},
};

} // namespace

std::string DTMContext::GetText(const std::string& key) const {
    const bool german = (m_GUIManager.LanguageId() % 1024) == 7;
    for (const RuntimeText& text : RuntimeTexts) {
        if (key == text.key) {
            return german ? text.german : text.english;
        }
    }
    return key;
}

int32_t DefaultMsgBoxAnswer(int32_t buttons) {
    // The answers of each button set, in button order.
    static constexpr int32_t Answers[][3] = {
        {vbOK, 0, 0},                 // vbOKOnly
        {vbOK, vbCancel, 0},          // vbOKCancel
        {vbAbort, vbRetry, vbIgnore}, // vbAbortRetryIgnore
        {vbYes, vbNo, vbCancel},      // vbYesNoCancel
        {vbYes, vbNo, 0},             // vbYesNo
        {vbRetry, vbCancel, 0},       // vbRetryCancel
    };
    const int32_t set = buttons & 0x0F;
    if (set > vbRetryCancel) {
        return vbOK;
    }
    const int32_t defaultButton = (buttons >> 8) & 0x0F;
    if (defaultButton < 3 && Answers[set][defaultButton] != 0) {
        return Answers[set][defaultButton];
    }
    return Answers[set][0];
}

} // namespace platform::runtime
