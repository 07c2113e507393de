// GUIManager: the registered views of one instance and what the runtime tells them.
#pragma once

#include "platform/com/Collection.h"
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
    // The invoke ids of those views, in registration order (items from 1, keyed by the id), to be looked
    // up with GetGUI.
    platform::com::Collection<std::string> OpenGUIList() const;
    // At least one view is open.
    bool HasOpenGUIs() const { return OpenGUIs() > 0; }
    // Only main views (registered with mainView true), for the frame's own view count.
    int32_t OpenMainGUIs() const;

    // A view gained or lost the input focus; the focused view is the one last reported and not lost since.
    void GUIGotFocus(const std::string& invokeId);
    void GUILostFocus(const std::string& invokeId);
    // The focused view's invoke id, "" when none (also when it unregistered).
    std::string FocusedGUI() const;

    // Tells every view that the element changed. Views only: the model is not re-entered.
    void NotifyParameterChanged(const ElementPtr& element, const std::string& text = {});
    void NotifyParameterSetChanged();
    // Every view commits its pending edits; true when all answered true.
    bool ValidateAllGUIs();
    // Asks every view to close; true when all answered true. A view that answered true is no longer
    // registered afterwards (whether or not it unregistered itself); one that refused stays.
    bool CloseAllGUIs();

    // The user's language (an LCID; 1033 until the frame tells another).
    int32_t LanguageId() const { return m_LanguageId; }
    void LanguageId(int32_t value) { m_LanguageId = value; }
    // Stores the language and tells every view (IPrivateGUI_SetLanguage); a loaded dictionary switches to
    // it too (its primary language when the exact one has no file) and the model rebuilds its language
    // texts. An id that is no locale id (not positive, primary language 0, or bits above 19) is refused:
    // nothing changes, so LanguageId() then tells the caller.
    void SetLanguage(int32_t languageId);
    static bool IsValidLanguageId(int32_t languageId);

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
    std::string m_FocusedInvokeId;
    int32_t m_LanguageId = 1033;
    bool m_IsLocked = false;
};

} // namespace platform::runtime
