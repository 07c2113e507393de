// IPrivateGUI: the interface through which the GUI manager informs a registered view.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Implemented by every view that registers with GUIManager::RegisterGUI.
class IPrivateGUI {
public:
    virtual ~IPrivateGUI() = default;

    // One element changed (text: the announcement's text, normally empty).
    virtual void IPrivateGUI_ParameterChanged(const ElementPtr& element, const std::string& text) = 0;
    // The whole data set changed.
    virtual void IPrivateGUI_ParameterSetChanged() = 0;
    virtual void IPrivateGUI_LockStateChanged(bool locked) = 0;
    virtual void IPrivateGUI_SetLanguage(int32_t languageId) = 0;
    // Commit pending edits into the elements; false when the view's input is not valid.
    virtual bool IPrivateGUI_ValidateParameters() = 0;
    // Close the view; false when it refuses.
    virtual bool IPrivateGUI_CloseGUI() = 0;
};

} // namespace platform::runtime
