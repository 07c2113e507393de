// Captions of a view's controls from the language dictionary, under keys derived from the control names.
#pragma once

#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/Control.h"
#include "platform/ui/UserControl.h"

#include <string>
#include <string_view>

namespace views {

// How a control takes a dictionary caption.
enum class CaptionKind {
    None,    // left alone (parameter controls, text boxes, ...)
    Caption, // Frame, CommandButton, Label, CheckBox, OptionButton, Menu, ctlSeparator: its Caption
    Tabs,    // TabStrip: the caption of each tab
};
CaptionKind CaptionKindOf(const platform::ui::Control& control);

// prefix + Name, and "_" + Index for a member of a control array ("ctlAddress_frmAddress",
// "ctlIdent_lblInfo_2"). The key of tab i of a tab strip is this key, "." and i.
std::string CaptionKey(std::string_view prefix, const platform::ui::Control& control);

// Sets the captions of the controls in collection order from the dictionary section "keys" (attribute
// "text"), each text with its "$(key)" references expanded; placeholders "%1".."%3" are not filled in. A key
// without text (or a control without a name) leaves the caption as it is. A separator's caption is its
// title. Failures of the dictionary or of a caption assignment reach the caller; captions set so far stay.
void SetControlsLanguage(platform::runtime::DTMContext& context, std::string_view keyPrefix,
                         const platform::ui::ControlCollection& controls);

} // namespace views
