// GUIManager: the registered views of one instance and what the runtime tells them.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {

// Views are held weakly: a view that is gone without unregistering is skipped. Every broadcast walks a
// copy of the list, so a view may register or unregister views while it is being told something.
// A failure escaping from a view is reported to DTMContext::ReportError and the next view is told.
class GUIManager {
public:
    explicit GUIManager(runtime::DTMContext& context) : m_Context(context) {}
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Registering an invoke id again replaces the view registered under it. A null view is ignored.
    void RegisterGUI(const std::string& invokeId, const std::shared_ptr<IPrivateGUI>& gui, bool mainView);
    void UnregisterGUI(const std::string& invokeId);
    // The registered view with that invoke id, or nullptr.
    std::shared_ptr<IPrivateGUI> GetGUI(const std::string& invokeId) const;
    // Number of registered views that are still alive.
    int32_t OpenGUIs() const;

    // Tells every view that the element changed. Views only: the model is not re-entered.
    void NotifyParameterChanged(const ElementPtr& element, const std::string& text = {});
    void NotifyParameterSetChanged();
    // Every view commits its pending edits; true when all answered true.
    bool ValidateAllGUIs();
    // Asks every view to close; true when all answered true.
    bool CloseAllGUIs();

    // The user's language (an LCID; 1033 until the frame tells another).
    int32_t LanguageId() const { return m_LanguageId; }
    void LanguageId(int32_t value) { m_LanguageId = value; }
    // Stores the language and tells every view (IPrivateGUI_SetLanguage).
    void SetLanguage(int32_t languageId);

    // The lock state; a change is passed to every view (IPrivateGUI_LockStateChanged).
    bool IsLocked() const { return m_IsLocked; }
    void IsLocked(bool value);

private:
    struct Registration {
        std::string invokeId;
        std::weak_ptr<IPrivateGUI> gui;
        bool mainView = false;
    };
    std::vector<std::shared_ptr<IPrivateGUI>> LiveViews() const;

    runtime::DTMContext& m_Context;
    std::vector<Registration> m_Views;
    int32_t m_LanguageId = 1033;
    bool m_IsLocked = false;
};

} // namespace platform::runtime
