#include "platform/runtime/DTMContext.h"

#include "platform/fdt/IDtmEvents.h"
#include "platform/loop/EventLoop.h"
#include "platform/os/Paths.h"

namespace platform::runtime {

DTMContext::DTMContext()
    : m_Parameters(*this), m_Dictionary(*this), m_OnlineParameter(*this), m_CommManager(*this),
      m_GUIManager(*this), m_CommunicationObject(std::make_shared<runtime::CommunicationObject>()) {}

DTMContext::~DTMContext() = default;

std::string DTMContext::InstallFolder() const {
    return m_InstallFolder.empty() ? platform::os::InstallFolder() : m_InstallFolder;
}

void DTMContext::ShowMessage(const std::string& text) {
    if (auto service = m_MessageBoxService) {
        service->ShowMessage(text);
    }
}

int32_t DTMContext::MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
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
