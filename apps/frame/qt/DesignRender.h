// Loading any view design file for rendering, with stand-ins for kinds this program does not know.
#pragma once

#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"

#include <memory>
#include <string>
#include <string_view>

namespace frame::qt {

// A user control standing for a kind of a higher layer that is not linked into this program: it
// keeps its design bag and paints its outline and class name, so a rendered design still shows
// where the control lies.
class PlaceholderControl : public platform::ui::UserControl {
public:
    explicit PlaceholderControl(std::string className) : UserControl(std::move(className)) {}

protected:
    void UserControl_Paint(platform::ui::DisplayList& canvas) override;
};

// `base` plus a placeholder user-control kind for every control element whose kind `base` does not
// know, declaring as design keys (String) the attributes and <property key> children the design
// gives it, so the design loads. Known kinds are left as they are, so their mistakes are still
// reported. A text that is no XML gives `base` unchanged (the loader then reports it).
platform::ui::KindRegistry KindsForDesign(std::string_view xmlText, const platform::ui::KindRegistry& base);

// A view built from a design text, with the registry it was built with (which must outlive it).
struct LoadedView {
    std::unique_ptr<platform::ui::KindRegistry> kinds;
    std::shared_ptr<platform::ui::UserControl> view;
};

// Parses, lints and instantiates the design into a new view named after the design, with the
// built-in kinds plus placeholders; raises errDesign (with every issue) when the design is refused.
// Pictures are read below the installation folder.
LoadedView LoadViewForRendering(std::string_view xmlText);

} // namespace frame::qt
