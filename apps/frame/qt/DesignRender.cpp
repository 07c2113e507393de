#include "apps/frame/qt/DesignRender.h"

#include "platform/com/Collection.h"
#include "platform/ui/ViewDesign.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace frame::qt {

namespace ui = platform::ui;

void PlaceholderControl::UserControl_Paint(ui::DisplayList& canvas) {
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    const float px = ui::PixelsToTwipsX(1);
    const float py = ui::PixelsToTwipsY(1);
    canvas.FillBox(0, 0, width, height, ui::vbButtonFace);
    canvas.Line(0, 0, width - px, 0, ui::vbButtonShadow);
    canvas.Line(0, 0, 0, height - py, ui::vbButtonShadow);
    canvas.Line(width - px, 0, width - px, height - py, ui::vbButtonShadow);
    canvas.Line(0, height - py, width - px, height - py, ui::vbButtonShadow);
    canvas.Text(4 * px, 2 * py, ClassName(), ui::vbGrayText, GetFont());
}

namespace {

std::string Fold(std::string_view text) {
    return platform::com::CollectionKeyFold(text);
}

bool IsCommonAttribute(std::string_view name) {
    if (Fold(name) == "name" || Fold(name) == "index") {
        return true;
    }
    const auto& common = ui::KindRegistry::CommonProperties();
    return std::any_of(common.begin(), common.end(),
                       [name](const ui::PropertySpec& spec) { return Fold(spec.name) == Fold(name); });
}

// Unknown kind (folded name) -> its spelling and the design keys seen for it.
struct Unknown {
    std::string typeName;
    std::set<std::string> keys; // folded
    std::vector<std::string> spelled;
    void Add(std::string_view key) {
        if (!IsCommonAttribute(key) && keys.insert(Fold(key)).second) {
            spelled.emplace_back(key);
        }
    }
};

void Collect(const pugi::xml_node& parent, const ui::KindRegistry& base,
             std::map<std::string, Unknown>& unknown) {
    const ui::ControlKind* parentKind = base.Find(parent.name());
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view element = child.name();
        if (element == "property") {
            continue; // read with its owner below
        }
        if (parentKind != nullptr && parentKind->items && parentKind->items->element == element) {
            continue;
        }
        if (element == "defaults") {
            const std::string_view kind = child.attribute("kind").value();
            if (!kind.empty() && base.Find(kind) == nullptr) {
                Unknown& entry = unknown[Fold(kind)];
                entry.typeName = std::string(kind);
                for (const pugi::xml_attribute& attribute : child.attributes()) {
                    if (std::string_view(attribute.name()) != "kind") {
                        entry.Add(attribute.name());
                    }
                }
            }
            continue;
        }
        if (base.Find(element) == nullptr) {
            Unknown& entry = unknown[Fold(element)];
            entry.typeName = std::string(element);
            for (const pugi::xml_attribute& attribute : child.attributes()) {
                entry.Add(attribute.name());
            }
            for (const pugi::xml_node& property : child.children("property")) {
                entry.Add(property.attribute("key").value());
            }
        }
        Collect(child, base, unknown);
    }
}

} // namespace

ui::KindRegistry KindsForDesign(std::string_view xmlText, const ui::KindRegistry& base) {
    ui::KindRegistry kinds = base;
    pugi::xml_document document;
    // No DTD or entity handling beyond the predefined ones: pugixml never fetches anything.
    if (!document.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default)) {
        return kinds;
    }
    std::map<std::string, Unknown> unknown;
    Collect(document.document_element(), base, unknown);
    for (const auto& [folded, entry] : unknown) {
        std::vector<ui::PropertySpec> keys;
        for (const std::string& key : entry.spelled) {
            keys.push_back(ui::DesignKey(key, ui::PropType::String));
        }
        const std::string typeName = entry.typeName;
        kinds.Register(ui::UserControlKind(
            typeName, [typeName] { return std::make_shared<PlaceholderControl>(typeName); },
            std::move(keys)));
    }
    return kinds;
}

LoadedView LoadViewForRendering(std::string_view xmlText) {
    LoadedView loaded;
    loaded.kinds =
        std::make_unique<ui::KindRegistry>(KindsForDesign(xmlText, ui::KindRegistry::WithBuiltins()));
    const ui::DesignParseResult parsed = ui::ParseDesign(xmlText, *loaded.kinds);
    const std::string name = parsed.design.name.empty() ? std::string("view") : parsed.design.name;
    loaded.view = std::make_shared<ui::UserControl>(name);
    loaded.view->SetKinds(loaded.kinds.get());
    // As a view's constructor does, then the host's life cycle of a new instance.
    ui::LoadDesign(*loaded.view, xmlText, *loaded.kinds);
    loaded.view->Initialize();
    loaded.view->InitNew();
    return loaded;
}

} // namespace frame::qt
