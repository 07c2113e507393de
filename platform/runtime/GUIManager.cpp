#include "platform/runtime/GUIManager.h"

#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/IPrivateGUI.h"

#include <algorithm>
#include <exception>

namespace platform::runtime {

void GUIManager::RegisterGUI(const std::string& invokeId, const std::shared_ptr<IPrivateGUI>& gui,
                             bool mainView) {
    if (!gui) {
        return;
    }
    for (Registration& registration : m_Views) {
        if (registration.invokeId == invokeId) {
            registration.gui = gui;
            registration.mainView = mainView;
            return;
        }
    }
    m_Views.push_back(Registration{invokeId, gui, mainView});
}

void GUIManager::UnregisterGUI(const std::string& invokeId) {
    std::erase_if(m_Views,
                  [&](const Registration& registration) { return registration.invokeId == invokeId; });
}

std::shared_ptr<IPrivateGUI> GUIManager::GetGUI(const std::string& invokeId) const {
    for (const Registration& registration : m_Views) {
        if (registration.invokeId == invokeId) {
            return registration.gui.lock();
        }
    }
    return nullptr;
}

int32_t GUIManager::OpenGUIs() const {
    return static_cast<int32_t>(LiveViews().size());
}

platform::com::Collection<std::string> GUIManager::OpenGUIList() const {
    platform::com::Collection<std::string> ids;
    for (const Registration& registration : m_Views) {
        if (!registration.gui.expired() && !ids.Exists(registration.invokeId)) {
            ids.Add(registration.invokeId, registration.invokeId);
        }
    }
    return ids;
}

int32_t GUIManager::OpenMainGUIs() const {
    int32_t count = 0;
    for (const Registration& registration : m_Views) {
        if (registration.mainView && !registration.gui.expired()) {
            ++count;
        }
    }
    return count;
}

void GUIManager::GUIGotFocus(const std::string& invokeId) {
    m_FocusedInvokeId = invokeId;
}

void GUIManager::GUILostFocus(const std::string& invokeId) {
    if (m_FocusedInvokeId == invokeId) {
        m_FocusedInvokeId.clear();
    }
}

std::string GUIManager::FocusedGUI() const {
    return GetGUI(m_FocusedInvokeId) ? m_FocusedInvokeId : std::string();
}

std::vector<std::shared_ptr<IPrivateGUI>> GUIManager::LiveViews() const {
    std::vector<std::shared_ptr<IPrivateGUI>> views;
    views.reserve(m_Views.size());
    for (const Registration& registration : m_Views) {
        if (auto gui = registration.gui.lock()) {
            views.push_back(std::move(gui));
        }
    }
    return views;
}

namespace {

// Runs one call into a view; a failure is reported and ends only that view's part of the broadcast.
template <class Call> bool CallView(const DTMContext& context, const char* procName, Call&& call) {
    try {
        return call();
    } catch (const std::exception& error) {
        context.ReportError(procName, error);
        return false;
    }
}

} // namespace

void GUIManager::NotifyParameterChanged(const ElementPtr& element, const std::string& text) {
    if (!element) {
        return;
    }
    for (const auto& gui : LiveViews()) {
        CallView(m_Context, "IPrivateGUI_ParameterChanged", [&] {
            gui->IPrivateGUI_ParameterChanged(element, text);
            return true;
        });
    }
}

void GUIManager::NotifyParameterSetChanged() {
    for (const auto& gui : LiveViews()) {
        CallView(m_Context, "IPrivateGUI_ParameterSetChanged", [&] {
            gui->IPrivateGUI_ParameterSetChanged();
            return true;
        });
    }
}

bool GUIManager::ValidateAllGUIs() {
    bool allValid = true;
    for (const auto& gui : LiveViews()) {
        allValid = CallView(m_Context, "IPrivateGUI_ValidateParameters",
                            [&] { return gui->IPrivateGUI_ValidateParameters(); }) &&
                   allValid;
    }
    return allValid;
}

bool GUIManager::CloseAllGUIs() {
    // A copy of the registrations: closing views unregister themselves (and may close others).
    const std::vector<Registration> registrations = m_Views;
    bool allClosed = true;
    for (const Registration& registration : registrations) {
        auto gui = registration.gui.lock();
        if (!gui) {
            continue;
        }
        const bool closed =
            CallView(m_Context, "IPrivateGUI_CloseGUI", [&] { return gui->IPrivateGUI_CloseGUI(); });
        if (closed) {
            // A closed view is no longer open, whether or not it unregistered itself.
            std::erase_if(m_Views, [&](const Registration& r) {
                return r.invokeId == registration.invokeId && r.gui.lock() == gui;
            });
        }
        allClosed = closed && allClosed;
    }
    return allClosed;
}

bool GUIManager::IsValidLanguageId(int32_t languageId) {
    return languageId > 0 && languageId <= 0xFFFFF && (languageId % 1024) != 0;
}

void GUIManager::SetLanguage(int32_t languageId) {
    if (!IsValidLanguageId(languageId)) {
        return;
    }
    const bool changed = languageId != m_LanguageId;
    m_LanguageId = languageId;
    if (changed && m_Context.Dictionary().LoadedDocument()) {
        Dictionary& dictionary = m_Context.Dictionary();
        if (!dictionary.SetLanguage(languageId, true)) {
            dictionary.SetLanguage(languageId % 1024, true);
        }
        if (auto model = m_Context.Parameters().DataModel()) {
            CallView(m_Context, "IPrivateDataModel_SetLanguage", [&] {
                model->IPrivateDataModel_SetLanguage(m_Context, languageId);
                return true;
            });
        }
    }
    for (const auto& gui : LiveViews()) {
        CallView(m_Context, "IPrivateGUI_SetLanguage", [&] {
            gui->IPrivateGUI_SetLanguage(languageId);
            return true;
        });
    }
}

void GUIManager::IsLocked(bool value) {
    if (value == m_IsLocked) {
        return;
    }
    m_IsLocked = value;
    for (const auto& gui : LiveViews()) {
        CallView(m_Context, "IPrivateGUI_LockStateChanged", [&] {
            gui->IPrivateGUI_LockStateChanged(value);
            return true;
        });
    }
}

} // namespace platform::runtime
