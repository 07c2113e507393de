#include "platform/ui/ControlKinds.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/os/Paths.h"
#include "platform/os/VbString.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::ui {

using com::Variant;

namespace {

bool SameKey(std::string_view a, std::string_view b) {
    return com::CollectionKeyFold(a) == com::CollectionKeyFold(b);
}

// A property applied through typed members of the control class T.
template <class T>
PropertySpec Typed(std::string name, PropType type, std::function<Variant(const T&)> get,
                   std::function<void(T&, const Variant&)> set, std::vector<int32_t> allowed = {}) {
    PropertySpec spec;
    spec.name = std::move(name);
    spec.type = type;
    spec.allowed = std::move(allowed);
    spec.get = [get](const Control& control) { return get(dynamic_cast<const T&>(control)); };
    spec.set = [set](Control& control, const Variant& value) { set(dynamic_cast<T&>(control), value); };
    return spec;
}

OleColor ToColor(const Variant& value) {
    return static_cast<OleColor>(com::CLng(value));
}
Variant FromColor(OleColor color) {
    return Variant(static_cast<int32_t>(color));
}

PicturePtr LoadDesignPicture(const Variant& value) {
    const std::string path = com::CStr(value);
    return path.empty() ? nullptr : LoadPicture(os::InstallPath(path));
}

// The properties most visual kinds share, beyond the common ones.
std::vector<PropertySpec> VisualProperties(bool focusable) {
    std::vector<PropertySpec> props = {
        Typed<Control>(
            "backcolor", PropType::Color, [](const Control& c) { return FromColor(c.BackColor()); },
            [](Control& c, const Variant& v) { c.BackColor(ToColor(v)); }),
        Typed<Control>(
            "forecolor", PropType::Color, [](const Control& c) { return FromColor(c.ForeColor()); },
            [](Control& c, const Variant& v) { c.ForeColor(ToColor(v)); }),
        Typed<Control>(
            "tooltiptext", PropType::String, [](const Control& c) { return Variant(c.ToolTipText()); },
            [](Control& c, const Variant& v) { c.ToolTipText(com::CStr(v)); }),
        Typed<Control>(
            "tag", PropType::String, [](const Control& c) { return Variant(c.Tag()); },
            [](Control& c, const Variant& v) { c.Tag(com::CStr(v)); }),
    };
    if (focusable) {
        props.push_back(Typed<Control>(
            "tabstop", PropType::Boolean, [](const Control& c) { return Variant(c.TabStop()); },
            [](Control& c, const Variant& v) { c.TabStop(com::CBool(v)); }));
    }
    return props;
}

std::vector<PropertySpec> Join(std::vector<PropertySpec> a, std::vector<PropertySpec> b) {
    for (PropertySpec& spec : b) {
        a.push_back(std::move(spec));
    }
    return a;
}

template <class T> std::function<ControlPtr(const ControlKind&)> Maker() {
    return [](const ControlKind&) { return std::make_shared<T>(); };
}

ItemSpec ListItems() {
    return ItemSpec{"ListItem",
                    {DesignKey("text", PropType::String), DesignKey("itemdata", PropType::Long)},
                    [](Control& control, const com::PropertyBag& bag) {
                        auto& list = dynamic_cast<ListControl&>(control);
                        list.AddItem(com::CStr(bag.ReadProperty("text", "")));
                        list.ItemData(list.ListCount() - 1, com::CLng(bag.ReadProperty("itemdata", 0)));
                    }};
}

void AddBuiltins(KindRegistry& registry) {
    registry.Register(ControlKind{
        "Label", "VB.Label", KindCategory::Intrinsic,
        Join(VisualProperties(false),
             {Typed<Label>(
                  "alignment", PropType::Integer, [](const Label& c) { return Variant(c.Alignment()); },
                  [](Label& c, const Variant& v) { c.Alignment(com::CInt(v)); }, {0, 1, 2}),
              Typed<Label>(
                  "wordwrap", PropType::Boolean, [](const Label& c) { return Variant(c.WordWrap()); },
                  [](Label& c, const Variant& v) { c.WordWrap(com::CBool(v)); }),
              Typed<Label>(
                  "backstyle", PropType::Integer,
                  [](const Label& c) {
                      return Variant(int16_t{c.BackStyleTransparent() ? int16_t{0} : int16_t{1}});
                  },
                  [](Label& c, const Variant& v) { c.BackStyleTransparent(com::CInt(v) == 0); }, {0, 1})}),
        std::nullopt, Maker<Label>()});
    registry.Register(ControlKind{
        "CommandButton", "VB.CommandButton", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<CommandButton>(
                  "default", PropType::Boolean, [](const CommandButton& c) { return Variant(c.Default()); },
                  [](CommandButton& c, const Variant& v) { c.Default(com::CBool(v)); }),
              Typed<CommandButton>(
                  "cancel", PropType::Boolean, [](const CommandButton& c) { return Variant(c.Cancel()); },
                  [](CommandButton& c, const Variant& v) { c.Cancel(com::CBool(v)); })}),
        std::nullopt, Maker<CommandButton>()});
    registry.Register(
        ControlKind{"CheckBox", "VB.CheckBox", KindCategory::Intrinsic,
                    Join(VisualProperties(true),
                         {Typed<CheckBox>(
                             "value", PropType::Integer, [](const CheckBox& c) { return Variant(c.Value()); },
                             [](CheckBox& c, const Variant& v) { c.Value(com::CInt(v)); }, {0, 1, 2})}),
                    std::nullopt, Maker<CheckBox>()});
    registry.Register(ControlKind{
        "OptionButton", "VB.OptionButton", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<OptionButton>(
                 "value", PropType::Boolean, [](const OptionButton& c) { return Variant(c.Value()); },
                 [](OptionButton& c, const Variant& v) { c.Value(com::CBool(v)); })}),
        std::nullopt, Maker<OptionButton>()});
    registry.Register(ControlKind{
        "TextBox", "VB.TextBox", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<TextBox>(
                  "text", PropType::String, [](const TextBox& c) { return Variant(c.Text()); },
                  [](TextBox& c, const Variant& v) { c.Text(com::CStr(v)); }),
              Typed<TextBox>(
                  "multiline", PropType::Boolean, [](const TextBox& c) { return Variant(c.MultiLine()); },
                  [](TextBox& c, const Variant& v) { c.MultiLine(com::CBool(v)); }),
              Typed<TextBox>(
                  "locked", PropType::Boolean, [](const TextBox& c) { return Variant(c.Locked()); },
                  [](TextBox& c, const Variant& v) { c.Locked(com::CBool(v)); }),
              Typed<TextBox>(
                  "scrollbars", PropType::Integer, [](const TextBox& c) { return Variant(c.ScrollBars()); },
                  [](TextBox& c, const Variant& v) { c.ScrollBars(com::CInt(v)); }, {0, 1, 2, 3}),
              Typed<TextBox>(
                  "maxlength", PropType::Long, [](const TextBox& c) { return Variant(c.MaxLength()); },
                  [](TextBox& c, const Variant& v) { c.MaxLength(com::CLng(v)); })}),
        std::nullopt, Maker<TextBox>()});
    registry.Register(ControlKind{
        "ComboBox", "VB.ComboBox", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<ComboBox>(
                  "style", PropType::Integer, [](const ComboBox& c) { return Variant(c.Style()); },
                  [](ComboBox& c, const Variant& v) { c.Style(com::CInt(v)); }, {0, 2}),
              Typed<ComboBox>(
                  "text", PropType::String, [](const ComboBox& c) { return Variant(c.Text()); },
                  [](ComboBox& c, const Variant& v) { c.Text(com::CStr(v)); })}),
        ListItems(), Maker<ComboBox>()});
    registry.Register(ControlKind{
        "ListBox", "VB.ListBox", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<ListBox>(
                 "sorted", PropType::Boolean, [](const ListBox& c) { return Variant(c.Sorted()); },
                 [](ListBox& c, const Variant& v) { c.Sorted(com::CBool(v)); })}),
        ListItems(), Maker<ListBox>()});
    registry.Register(ControlKind{
        "FileListBox", "VB.FileListBox", KindCategory::Intrinsic,
        Join(VisualProperties(true),
             {Typed<FileListBox>(
                 "pattern", PropType::String, [](const FileListBox& c) { return Variant(c.Pattern()); },
                 [](FileListBox& c, const Variant& v) { c.Pattern(com::CStr(v)); })}),
        std::nullopt, Maker<FileListBox>()});
    registry.Register(ControlKind{"Frame", "VB.Frame", KindCategory::Container, VisualProperties(false),
                                  std::nullopt, Maker<Frame>()});
    registry.Register(
        ControlKind{"PictureBox", "VB.PictureBox", KindCategory::Container,
                    Join(VisualProperties(true),
                         {Typed<PictureBox>(
                              "picture", PropType::Picture,
                              [](const PictureBox& c) {
                                  return Variant(c.Picture() ? c.Picture()->Path() : std::string());
                              },
                              [](PictureBox& c, const Variant& v) { c.Picture(LoadDesignPicture(v)); }),
                          Typed<PictureBox>(
                              "borderstyle", PropType::Integer,
                              [](const PictureBox& c) { return Variant(c.BorderStyle()); },
                              [](PictureBox& c, const Variant& v) { c.BorderStyle(com::CInt(v)); }, {0, 1})}),
                    std::nullopt, Maker<PictureBox>()});
    registry.Register(ControlKind{
        "VScrollBar",
        "VB.VScrollBar",
        KindCategory::Intrinsic,
        {Typed<VScrollBar>(
             "min", PropType::Integer, [](const VScrollBar& c) { return Variant(c.Min()); },
             [](VScrollBar& c, const Variant& v) { c.Min(com::CInt(v)); }),
         Typed<VScrollBar>(
             "max", PropType::Integer, [](const VScrollBar& c) { return Variant(c.Max()); },
             [](VScrollBar& c, const Variant& v) { c.Max(com::CInt(v)); }),
         Typed<VScrollBar>(
             "value", PropType::Integer, [](const VScrollBar& c) { return Variant(c.Value()); },
             [](VScrollBar& c, const Variant& v) { c.Value(com::CInt(v)); }),
         Typed<VScrollBar>(
             "smallchange", PropType::Integer, [](const VScrollBar& c) { return Variant(c.SmallChange()); },
             [](VScrollBar& c, const Variant& v) { c.SmallChange(com::CInt(v)); }),
         Typed<VScrollBar>(
             "largechange", PropType::Integer, [](const VScrollBar& c) { return Variant(c.LargeChange()); },
             [](VScrollBar& c, const Variant& v) { c.LargeChange(com::CInt(v)); }),
         Typed<Control>(
             "tabstop", PropType::Boolean, [](const Control& c) { return Variant(c.TabStop()); },
             [](Control& c, const Variant& v) { c.TabStop(com::CBool(v)); })},
        std::nullopt,
        Maker<VScrollBar>()});
    registry.Register(
        ControlKind{"Timer",
                    "VB.Timer",
                    KindCategory::Intrinsic,
                    {Typed<Timer>(
                        "interval", PropType::Long, [](const Timer& c) { return Variant(c.Interval()); },
                        [](Timer& c, const Variant& v) { c.Interval(com::CLng(v)); })},
                    std::nullopt,
                    Maker<Timer>()});
    registry.Register(ControlKind{
        "TabStrip", "MSComctlLib.TabStrip", KindCategory::Intrinsic, VisualProperties(true),
        ItemSpec{"Tab",
                 {DesignKey("key", PropType::String), DesignKey("caption", PropType::String),
                  DesignKey("tooltiptext", PropType::String)},
                 [](Control& control, const com::PropertyBag& bag) {
                     auto& strip = dynamic_cast<TabStrip&>(control);
                     TabPtr tab = strip.AddTab(std::nullopt, com::CStr(bag.ReadProperty("key", "")),
                                               com::CStr(bag.ReadProperty("caption", "")));
                     tab->ToolTipText(com::CStr(bag.ReadProperty("tooltiptext", "")));
                 }},
        Maker<TabStrip>()});
    registry.Register(ControlKind{
        "StatusBar", "MSComctlLib.StatusBar", KindCategory::Intrinsic, VisualProperties(false),
        ItemSpec{"Panel",
                 {DesignKey("key", PropType::String), DesignKey("text", PropType::String),
                  DesignKey("width", PropType::Single), DesignKey("minwidth", PropType::Single),
                  DesignKey("picture", PropType::Picture), DesignKey("visible", PropType::Boolean),
                  DesignKey("tooltiptext", PropType::String)},
                 [](Control& control, const com::PropertyBag& bag) {
                     auto& bar = dynamic_cast<StatusBar&>(control);
                     PanelPtr panel = bar.AddPanel(std::nullopt, com::CStr(bag.ReadProperty("key", "")),
                                                   com::CStr(bag.ReadProperty("text", "")));
                     panel->MinWidth(com::CSng(bag.ReadProperty("minwidth", 0.0f)));
                     panel->Width(com::CSng(bag.ReadProperty("width", 1440.0f)));
                     panel->Picture(LoadDesignPicture(bag.ReadProperty("picture", "")));
                     panel->Visible(com::CBool(bag.ReadProperty("visible", true)));
                     panel->ToolTipText(com::CStr(bag.ReadProperty("tooltiptext", "")));
                 }},
        Maker<StatusBar>()});
    registry.Register(
        ControlKind{"ProgressBar",
                    "MSComctlLib.ProgCtrl",
                    KindCategory::Intrinsic,
                    {Typed<ProgressBar>(
                         "min", PropType::Single, [](const ProgressBar& c) { return Variant(c.Min()); },
                         [](ProgressBar& c, const Variant& v) { c.Min(com::CSng(v)); }),
                     Typed<ProgressBar>(
                         "max", PropType::Single, [](const ProgressBar& c) { return Variant(c.Max()); },
                         [](ProgressBar& c, const Variant& v) { c.Max(com::CSng(v)); }),
                     Typed<ProgressBar>(
                         "value", PropType::Single, [](const ProgressBar& c) { return Variant(c.Value()); },
                         [](ProgressBar& c, const Variant& v) { c.Value(com::CSng(v)); })},
                    std::nullopt,
                    Maker<ProgressBar>()});
    registry.Register(ControlKind{
        "ImageList",
        "MSComctlLib.ImageListCtrl",
        KindCategory::Intrinsic,
        {Typed<ImageList>(
             "imagewidth", PropType::Long, [](const ImageList& c) { return Variant(c.ImageWidth()); },
             [](ImageList& c, const Variant& v) { c.ImageWidth(com::CLng(v)); }),
         Typed<ImageList>(
             "imageheight", PropType::Long, [](const ImageList& c) { return Variant(c.ImageHeight()); },
             [](ImageList& c, const Variant& v) { c.ImageHeight(com::CLng(v)); })},
        ItemSpec{"ListImage",
                 {DesignKey("key", PropType::String), DesignKey("picture", PropType::Picture)},
                 [](Control& control, const com::PropertyBag& bag) {
                     auto& list = dynamic_cast<ImageList&>(control);
                     PicturePtr picture = LoadDesignPicture(bag.ReadProperty("picture", ""));
                     if (!picture) {
                         throw com::ComError(errInvalidPicture, "A list image needs a picture", list.Name());
                     }
                     list.AddImage(com::CStr(bag.ReadProperty("key", "")), std::move(picture));
                 }},
        Maker<ImageList>()});
    registry.Register(ControlKind{
        "Menu",
        "",
        KindCategory::Intrinsic,
        {Typed<Menu>(
            "checked", PropType::Boolean, [](const Menu& c) { return Variant(c.Checked()); },
            [](Menu& c, const Variant& v) { c.Checked(com::CBool(v)); })},
        ItemSpec{"MenuItem",
                 {DesignKey("caption", PropType::String), DesignKey("key", PropType::String),
                  DesignKey("checked", PropType::Boolean), DesignKey("enabled", PropType::Boolean),
                  DesignKey("visible", PropType::Boolean)},
                 [](Control& control, const com::PropertyBag& bag) {
                     dynamic_cast<Menu&>(control).AddItem(Menu::Item{
                         com::CStr(bag.ReadProperty("caption", "")), com::CStr(bag.ReadProperty("key", "")),
                         com::CBool(bag.ReadProperty("checked", false)),
                         com::CBool(bag.ReadProperty("enabled", true)),
                         com::CBool(bag.ReadProperty("visible", true))});
                 }},
        Maker<Menu>()});
}

std::vector<PropertySpec> MakeCommonProperties() {
    return {
        Typed<Control>(
            "left", PropType::Single, [](const Control& c) { return Variant(c.Left()); },
            [](Control& c, const Variant& v) { c.Left(com::CSng(v)); }),
        Typed<Control>(
            "top", PropType::Single, [](const Control& c) { return Variant(c.Top()); },
            [](Control& c, const Variant& v) { c.Top(com::CSng(v)); }),
        Typed<Control>(
            "width", PropType::Single, [](const Control& c) { return Variant(c.Width()); },
            [](Control& c, const Variant& v) { c.Width(com::CSng(v)); }),
        Typed<Control>(
            "height", PropType::Single, [](const Control& c) { return Variant(c.Height()); },
            [](Control& c, const Variant& v) { c.Height(com::CSng(v)); }),
        Typed<Control>(
            "tab", PropType::Integer, [](const Control& c) { return Variant(c.TabIndex()); },
            [](Control& c, const Variant& v) { c.TabIndex(com::CInt(v)); }),
        Typed<Control>(
            "caption", PropType::String, [](const Control& c) { return Variant(c.Caption()); },
            [](Control& c, const Variant& v) { c.Caption(com::CStr(v)); }),
        Typed<Control>(
            "visible", PropType::Boolean, [](const Control& c) { return Variant(c.Visible()); },
            [](Control& c, const Variant& v) { c.Visible(com::CBool(v)); }),
        Typed<Control>(
            "enabled", PropType::Boolean, [](const Control& c) { return Variant(c.Enabled()); },
            [](Control& c, const Variant& v) { c.Enabled(com::CBool(v)); }),
        Typed<Control>(
            "font", PropType::String, [](const Control& c) { return Variant(c.GetFont().name); },
            [](Control& c, const Variant& v) {
                Font font = c.GetFont();
                font.name = com::CStr(v);
                c.SetFont(font);
            }),
        Typed<Control>(
            "fontsize", PropType::Single, [](const Control& c) { return Variant(c.GetFont().size); },
            [](Control& c, const Variant& v) {
                Font font = c.GetFont();
                font.size = com::CSng(v);
                c.SetFont(font);
            }),
        Typed<Control>(
            "bold", PropType::Boolean, [](const Control& c) { return Variant(c.GetFont().bold); },
            [](Control& c, const Variant& v) {
                Font font = c.GetFont();
                font.bold = com::CBool(v);
                c.SetFont(font);
            }),
        Typed<Control>(
            "autosize", PropType::Boolean, [](const Control& c) { return Variant(c.AutoSize()); },
            [](Control& c, const Variant& v) { c.AutoSize(com::CBool(v)); }),
        Typed<Control>(
            "captionkey", PropType::String, [](const Control& c) { return Variant(c.CaptionKey()); },
            [](Control& c, const Variant& v) { c.CaptionKey(com::CStr(v)); }),
    };
}

} // namespace

const PropertySpec* ControlKind::FindProperty(std::string_view name) const {
    for (const PropertySpec& spec : properties) {
        if (SameKey(spec.name, name)) {
            return &spec;
        }
    }
    for (const PropertySpec& spec : KindRegistry::CommonProperties()) {
        if (SameKey(spec.name, name)) {
            return &spec;
        }
    }
    return nullptr;
}

const std::vector<PropertySpec>& KindRegistry::CommonProperties() {
    static const std::vector<PropertySpec> common = MakeCommonProperties();
    return common;
}

KindRegistry& KindRegistry::Instance() {
    static KindRegistry registry = WithBuiltins();
    return registry;
}

KindRegistry KindRegistry::WithBuiltins() {
    KindRegistry registry;
    AddBuiltins(registry);
    return registry;
}

void KindRegistry::Register(ControlKind kind) {
    if (kind.typeName.empty() || !kind.create) {
        throw com::ComError::InvalidProcedureCall("KindRegistry");
    }
    auto entry = std::make_shared<const ControlKind>(std::move(kind));
    for (auto& existing : m_Kinds) {
        if (SameKey(existing->typeName, entry->typeName)) {
            existing = std::move(entry);
            return;
        }
    }
    m_Kinds.push_back(std::move(entry));
}

const ControlKind* KindRegistry::Find(std::string_view typeName) const {
    for (const auto& kind : m_Kinds) {
        if (SameKey(kind->typeName, typeName)) {
            return kind.get();
        }
    }
    return nullptr;
}

const ControlKind* KindRegistry::FindByProgId(std::string_view progId) const {
    for (const auto& kind : m_Kinds) {
        if (!kind->progId.empty() && SameKey(kind->progId, progId)) {
            return kind.get();
        }
    }
    return nullptr;
}

std::vector<const ControlKind*> KindRegistry::Kinds() const {
    std::vector<const ControlKind*> kinds;
    for (const auto& kind : m_Kinds) {
        kinds.push_back(kind.get());
    }
    return kinds;
}

PropertySpec DesignKey(std::string name, PropType type, std::vector<int32_t> allowed) {
    PropertySpec spec;
    spec.name = std::move(name);
    spec.type = type;
    spec.allowed = std::move(allowed);
    return spec;
}

ControlKind UserControlKind(std::string typeName, std::function<UserControlPtr()> factory,
                            std::vector<PropertySpec> designKeys, std::string progId) {
    if (!factory) {
        throw com::ComError::InvalidProcedureCall("UserControlKind");
    }
    ControlKind kind;
    kind.typeName = std::move(typeName);
    kind.progId = std::move(progId);
    kind.category = KindCategory::UserControl;
    kind.properties = std::move(designKeys);
    kind.create = [factory](const ControlKind& self) -> ControlPtr {
        UserControlPtr inner = factory();
        if (!inner) {
            throw com::ComError(com::errCantCreateObject, "ActiveX component can't create object",
                                self.typeName);
        }
        return std::make_shared<Extender>(self.typeName, std::move(inner));
    };
    return kind;
}

namespace {

std::optional<int64_t> ParseWhole(std::string_view text) {
    text = std::string_view(text.data(), text.size());
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int base = 10;
    bool hex = false;
    if (text.size() > 2 && (text.substr(0, 2) == "&H" || text.substr(0, 2) == "&h" ||
                            text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) {
        hex = true;
        base = 16;
        text.remove_prefix(2);
        if (!text.empty() && text.back() == '&') {
            text.remove_suffix(1);
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!hex && *first == '+') {
        ++first;
    }
    auto [end, error] = std::from_chars(first, last, value, base);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    if (hex && (value < 0 || value > 0xFFFFFFFFLL)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<Variant> ParsePropertyText(PropType type, std::string_view text) {
    switch (type) {
    case PropType::Boolean:
        if (os::EqualsNoCase(text, "true") || text == "-1" || text == "1") {
            return Variant(true);
        }
        if (os::EqualsNoCase(text, "false") || text == "0") {
            return Variant(false);
        }
        return std::nullopt;
    case PropType::Integer: {
        auto value = ParseWhole(text);
        if (!value || text.find_first_of("&xX") != std::string_view::npos || *value < -32768 ||
            *value > 32767) {
            return std::nullopt;
        }
        return Variant(static_cast<int16_t>(*value));
    }
    case PropType::Long: {
        auto value = ParseWhole(text);
        if (!value) {
            return std::nullopt;
        }
        const bool hex = text.find_first_of("&xX") != std::string_view::npos;
        if (hex) {
            return Variant(static_cast<int32_t>(static_cast<uint32_t>(*value)));
        }
        if (*value < INT32_MIN || *value > INT32_MAX) {
            return std::nullopt;
        }
        return Variant(static_cast<int32_t>(*value));
    }
    case PropType::Color: {
        auto value = ParseWhole(text);
        if (!value || *value < 0 || *value > 0xFFFFFFFFLL) {
            return std::nullopt;
        }
        return Variant(static_cast<int32_t>(static_cast<uint32_t>(*value)));
    }
    case PropType::Single: {
        const std::string copy(text);
        if (copy.empty() || copy.find_first_not_of("+-.0123456789eE") != std::string::npos) {
            return std::nullopt;
        }
        char* end = nullptr;
        const float value = std::strtof(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        return Variant(value);
    }
    case PropType::String:
        return Variant(std::string(text));
    case PropType::Picture: {
        // Our own resource files only: relative to the installation folder, no way up and out of it.
        if (text.empty() || text.front() == '/' || text.find('\\') != std::string_view::npos ||
            text.find(':') != std::string_view::npos) {
            return std::nullopt;
        }
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('/', start), text.size());
            const std::string_view part = text.substr(start, end - start);
            if (part.empty() || part == "." || part == "..") {
                return std::nullopt;
            }
            start = end + 1;
        }
        return Variant(std::string(text));
    }
    }
    return std::nullopt;
}

Variant GetControlProperty(const Control& control, std::string_view name, const KindRegistry& kinds) {
    const ControlKind* kind = kinds.Find(control.TypeName());
    const PropertySpec* spec = kind != nullptr ? kind->FindProperty(name) : nullptr;
    if (spec == nullptr) {
        for (const PropertySpec& common : KindRegistry::CommonProperties()) {
            if (SameKey(common.name, name)) {
                spec = &common;
            }
        }
    }
    if (spec == nullptr || !spec->get) {
        throw com::ComError(438, "Object doesn't support this property or method", control.Name());
    }
    return spec->get(control);
}

void SetControlProperty(Control& control, std::string_view name, const Variant& value,
                        const KindRegistry& kinds) {
    const ControlKind* kind = kinds.Find(control.TypeName());
    const PropertySpec* spec = kind != nullptr ? kind->FindProperty(name) : nullptr;
    if (spec == nullptr) {
        for (const PropertySpec& common : KindRegistry::CommonProperties()) {
            if (SameKey(common.name, name)) {
                spec = &common;
            }
        }
    }
    if (spec == nullptr || !spec->set) {
        throw com::ComError(438, "Object doesn't support this property or method", control.Name());
    }
    spec->set(control, value);
}

} // namespace platform::ui
