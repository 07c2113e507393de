// ctlNoMoreWindows: the notice the frame shows in place of a further view where the system allows no more.
#pragma once

#include "views/framework/ViewBase.h"

#include <cstdint>

namespace views {

// A picture and the dictionary's warning text, nothing else. It never asks the lock state when it opens
// (later lock changes reach its parameter site as on every view). Controls on it that are DTM views
// themselves are initialised and released with it.
class ctlNoMoreWindows : public clsViewBase {
public:
    static constexpr const char* ClassNameText = "ctlNoMoreWindows";

    ctlNoMoreWindows();

protected:
    // Loads "Resources/mw.ico" of the installation into the picture (a missing or broken file raises, so
    // the language step and with it the view's Init fail) and takes the warning text as the dictionary
    // gives it.
    void SetControlsCaptions(int32_t languageId) override;
};

} // namespace views
