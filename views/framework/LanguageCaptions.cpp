#include "views/framework/LanguageCaptions.h"

#include "datamodel/LanguageHelpers.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/CommonControls.h"
#include "views/framework/ctlSeparator.h"

#include <array>
#include <optional>
#include <string>

namespace views {

namespace ui = platform::ui;

namespace {

constexpr std::array<std::string_view, 7> CaptionTypes = {
    "Frame", "CommandButton", "Label", "CheckBox", "OptionButton", "Menu", "ctlSeparator"};

// The entry's text, or nothing when the dictionary has no text for the key (no entry, or an empty text).
std::optional<std::string> CaptionText(platform::runtime::DTMContext& context,
                                       const platform::xml::XmlNode& keys, const std::string& key) {
    const platform::com::Variant text = context.Dictionary().GetValue(keys, key, "text");
    if (text.Type() != platform::com::VarType::String || text.AsString().empty()) {
        return std::nullopt;
    }
    return datamodel::ResolveTextRefs(text.AsString(), context, keys);
}

void SetCaption(ui::Control& control, std::string caption) {
    if (auto* extender = dynamic_cast<ui::Extender*>(&control)) {
        if (auto separator = extender->ObjectAs<ctlSeparator>()) {
            separator->Caption(caption);
            return;
        }
    }
    control.Caption(std::move(caption));
}

} // namespace

CaptionKind CaptionKindOf(const ui::Control& control) {
    const std::string& type = control.TypeName();
    if (type == "TabStrip") {
        return CaptionKind::Tabs;
    }
    for (std::string_view captionType : CaptionTypes) {
        if (type == captionType) {
            return CaptionKind::Caption;
        }
    }
    return CaptionKind::None;
}

std::string CaptionKey(std::string_view prefix, const ui::Control& control) {
    std::string key(prefix);
    key += control.Name();
    if (control.IsArrayMember()) {
        key += '_';
        key += std::to_string(control.Index());
    }
    return key;
}

void SetControlsLanguage(platform::runtime::DTMContext& context, std::string_view keyPrefix,
                         const ui::ControlCollection& controls) {
    const platform::xml::XmlNode keys = context.Dictionary().GetNode("keys");
    for (const auto& control : controls) {
        const CaptionKind kind = CaptionKindOf(*control);
        if (kind == CaptionKind::None) {
            continue;
        }
        const std::string key = CaptionKey(keyPrefix, *control);
        if (key.size() <= keyPrefix.size()) {
            continue; // no name: nothing to look up
        }
        if (kind == CaptionKind::Caption) {
            if (auto text = CaptionText(context, keys, key)) {
                SetCaption(*control, std::move(*text));
            }
            continue;
        }
        auto* strip = dynamic_cast<ui::TabStrip*>(control.get());
        if (!strip) {
            continue;
        }
        const int32_t count = strip->Tabs().Count();
        for (int32_t i = 1; i <= count; ++i) {
            if (auto text = CaptionText(context, keys, key + "." + std::to_string(i))) {
                strip->Tabs().Item(i)->Caption(std::move(*text));
            }
        }
    }
}

} // namespace views
