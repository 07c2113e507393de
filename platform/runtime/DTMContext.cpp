#include "platform/runtime/DTMContext.h"

#include "platform/os/Paths.h"

namespace platform::runtime {

DTMContext::DTMContext()
    : m_Parameters(*this), m_Dictionary(*this), m_OnlineParameter(*this), m_CommManager(*this),
      m_GUIManager(*this) {}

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
