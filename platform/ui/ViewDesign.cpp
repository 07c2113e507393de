#include "platform/ui/ViewDesign.h"

#include "platform/com/Collection.h"
#include "platform/os/VbString.h"
#include "platform/xml/XmlDocument.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace platform::ui {

using com::Variant;

namespace {

std::string Fold(std::string_view text) {
    return com::CollectionKeyFold(text);
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string Where(const ControlDesign& control) {
    std::string where = control.kind + " " + (control.name.empty() ? std::string("(unnamed)") : control.name);
    if (control.index) {
        where += "(" + std::to_string(*control.index) + ")";
    }
    return where;
}

// Attribute values in the order written; a later one for the same name replaces an earlier one.
using AttributeList = std::vector<std::pair<std::string, std::string>>;

void Overlay(AttributeList& list, const std::string& name, const std::string& value) {
    for (auto& [existing, text] : list) {
        if (Fold(existing) == Fold(name)) {
            text = value;
            return;
        }
    }
    list.emplace_back(name, value);
}

// The defaults visible at one nesting level: kind (folded) to attributes.
using DefaultsScope = std::map<std::string, AttributeList>;

class Parser {
public:
    Parser(const KindRegistry& kinds, DesignParseResult& result) : m_Kinds(kinds), m_Result(result) {}

    void ParseView(const xml::XmlNode& root) {
        ViewDesign& design = m_Result.design;
        if (root.NodeName() != "view") {
            Issue("view", "the root element is <" + root.NodeName() + ">, not <view>");
            return;
        }
        for (const xml::XmlNode& attribute : root.Attributes()) {
            const std::string name = attribute.NodeName();
            const std::string value = attribute.Text();
            if (name == "name") {
                design.name = value;
            } else if (name == "width" || name == "height") {
                auto number = ParsePropertyText(PropType::Single, value);
                if (!number) {
                    Issue("view", "attribute '" + name + "' is not a number: \"" + value + "\"");
                } else {
                    (name == "width" ? design.width : design.height) = number->AsSingle();
                }
            } else {
                Issue("view", "unknown attribute '" + name + "'");
            }
        }
        if (design.name.empty()) {
            Issue("view", "the view has no name");
        }
        if (!root.GetAttribute("width") || !root.GetAttribute("height")) {
            Issue("view", "the view needs width and height");
        }
        m_Scopes.emplace_back();
        ParseChildren(root, -1, nullptr);
        m_Scopes.pop_back();
    }

private:
    void Issue(std::string where, std::string message) {
        m_Result.issues.push_back(DesignIssue{std::move(where), std::move(message)});
    }

    // The control elements and defaults below `node`; `owner` is the control they lie in (null: view).
    void ParseChildren(const xml::XmlNode& node, int parent, const ControlKind* ownerKind) {
        const std::string ownerWhere =
            parent < 0 ? std::string("view") : Where(m_Result.design.controls[parent]);
        for (const xml::XmlNode& child : node.ChildNodes()) {
            switch (child.NodeType()) {
            case xml::XmlNodeType::Element:
                break;
            case xml::XmlNodeType::Comment:
            case xml::XmlNodeType::ProcessingInstruction:
                continue;
            default:
                if (!IsBlank(child.Text())) {
                    Issue(ownerWhere, "unexpected text \"" + child.Text() + "\"");
                }
                continue;
            }
            const std::string element = child.NodeName();
            if (element == "defaults") {
                ParseDefaults(child, ownerWhere);
            } else if (element == "property") {
                if (parent < 0) {
                    Issue(ownerWhere, "<property> belongs inside a control");
                } else {
                    ParseProperty(child, parent);
                }
            } else if (ownerKind != nullptr && ownerKind->items && element == ownerKind->items->element) {
                ParseItem(child, parent, *ownerKind->items);
            } else if (const ControlKind* kind = m_Kinds.Find(element)) {
                ParseControl(child, parent, *kind);
            } else {
                Issue(ownerWhere, "unknown control kind or element <" + element + ">");
            }
        }
    }

    void ParseDefaults(const xml::XmlNode& node, const std::string& where) {
        auto kindName = node.GetAttribute("kind");
        const ControlKind* kind = kindName ? m_Kinds.Find(*kindName) : nullptr;
        if (kind == nullptr) {
            Issue(where,
                  "<defaults> names " + (kindName ? "the unknown kind '" + *kindName + "'" : "no kind"));
            return;
        }
        AttributeList& list = m_Scopes.back()[Fold(kind->typeName)];
        for (const xml::XmlNode& attribute : node.Attributes()) {
            const std::string name = attribute.NodeName();
            if (name == "kind") {
                continue;
            }
            if (name == "name" || name == "index") {
                Issue(where, "<defaults> cannot give '" + name + "'");
                continue;
            }
            if (kind->FindProperty(name) == nullptr) {
                Issue(where,
                      "<defaults kind=\"" + kind->typeName + "\"> has the unknown attribute '" + name + "'");
                continue;
            }
            Overlay(list, name, attribute.Text());
        }
    }

    void ParseControl(const xml::XmlNode& node, int parent, const ControlKind& kind) {
        ControlDesign control;
        control.kind = kind.typeName;
        control.parent = parent;
        AttributeList attributes;
        for (const DefaultsScope& scope : m_Scopes) {
            if (auto it = scope.find(Fold(kind.typeName)); it != scope.end()) {
                for (const auto& [name, value] : it->second) {
                    Overlay(attributes, name, value);
                }
            }
        }
        for (const xml::XmlNode& attribute : node.Attributes()) {
            Overlay(attributes, attribute.NodeName(), attribute.Text());
        }
        for (const auto& [name, value] : attributes) {
            if (name == "name") {
                control.name = value;
            } else if (name == "index") {
                auto index = ParsePropertyText(PropType::Integer, value);
                if (!index || index->AsInteger() < 0) {
                    Issue(kind.typeName + " " + control.name,
                          "index \"" + value + "\" is no whole number 0 to 32767");
                } else {
                    control.index = index->AsInteger();
                }
            }
        }
        if (control.name.empty()) {
            Issue(Where(control), "a control needs a name");
        }
        for (const auto& [name, value] : attributes) {
            if (name != "name" && name != "index") {
                Apply(control, kind, name, value);
            }
        }
        m_Result.design.controls.push_back(std::move(control));
        const int self = static_cast<int>(m_Result.design.controls.size()) - 1;
        m_Scopes.emplace_back();
        ParseChildren(node, self, &kind);
        m_Scopes.pop_back();
    }

    void Apply(ControlDesign& control, const ControlKind& kind, const std::string& name,
               const std::string& text) {
        const PropertySpec* spec = kind.FindProperty(name);
        if (spec == nullptr) {
            Issue(Where(control), "unknown attribute '" + name + "' for " + kind.typeName);
            return;
        }
        auto value = ParsePropertyText(spec->type, text);
        if (!value) {
            Issue(Where(control), "attribute '" + name + "' has the bad value \"" + text + "\"");
            return;
        }
        const std::string key = Fold(spec->name);
        if (key == "LEFT") {
            control.left = value->AsSingle();
        } else if (key == "TOP") {
            control.top = value->AsSingle();
        } else if (key == "WIDTH") {
            control.width = value->AsSingle();
        } else if (key == "HEIGHT") {
            control.height = value->AsSingle();
        } else if (key == "TAB") {
            control.tab = value->AsInteger();
        } else if (key == "CAPTION") {
            control.caption = value->AsString();
        } else if (key == "VISIBLE") {
            control.visible = value->AsBoolean();
        } else if (key == "ENABLED") {
            control.enabled = value->AsBoolean();
        } else if (key == "FONT") {
            control.font = value->AsString();
        } else if (key == "FONTSIZE") {
            control.fontsize = value->AsSingle();
        } else if (key == "BOLD") {
            control.bold = value->AsBoolean();
        } else if (key == "AUTOSIZE") {
            control.autosize = value->AsBoolean();
        } else if (key == "CAPTIONKEY") {
            control.captionkey = value->AsString();
        } else {
            control.props.WriteProperty(spec->name, *value);
        }
    }

    void ParseProperty(const xml::XmlNode& node, int parent) {
        ControlDesign& control = m_Result.design.controls[parent];
        const ControlKind& kind = *m_Kinds.Find(control.kind);
        auto key = node.GetAttribute("key");
        if (!key || key->empty()) {
            Issue(Where(control), "<property> needs a key");
            return;
        }
        for (const xml::XmlNode& attribute : node.Attributes()) {
            if (attribute.NodeName() != "key") {
                Issue(Where(control), "<property> has the unknown attribute '" + attribute.NodeName() + "'");
            }
        }
        for (const xml::XmlNode& child : node.ChildNodes()) {
            if (child.NodeType() == xml::XmlNodeType::Element) {
                Issue(Where(control), "<property key=\"" + *key + "\"> holds an element; use CDATA");
                return;
            }
        }
        if (control.props.Contains(*key)) {
            Issue(Where(control), "property '" + *key + "' is given twice");
            return;
        }
        Apply(control, kind, *key, node.Text());
    }

    void ParseItem(const xml::XmlNode& node, int parent, const ItemSpec& spec) {
        ControlDesign& control = m_Result.design.controls[parent];
        ItemDesign item;
        item.element = spec.element;
        for (const xml::XmlNode& attribute : node.Attributes()) {
            const std::string name = attribute.NodeName();
            const PropertySpec* found = nullptr;
            for (const PropertySpec& candidate : spec.attributes) {
                if (Fold(candidate.name) == Fold(name)) {
                    found = &candidate;
                }
            }
            if (found == nullptr) {
                Issue(Where(control), "<" + spec.element + "> has the unknown attribute '" + name + "'");
                continue;
            }
            auto value = ParsePropertyText(found->type, attribute.Text());
            if (!value) {
                Issue(Where(control), "<" + spec.element + "> attribute '" + name + "' has the bad value \"" +
                                          attribute.Text() + "\"");
                continue;
            }
            item.attributes.WriteProperty(found->name, *value);
        }
        for (const xml::XmlNode& child : node.ChildNodes()) {
            if (child.NodeType() == xml::XmlNodeType::Element ||
                (child.NodeType() == xml::XmlNodeType::Text && !IsBlank(child.Text()))) {
                Issue(Where(control), "<" + spec.element + "> takes no content");
                break;
            }
        }
        control.items.push_back(std::move(item));
    }

    const KindRegistry& m_Kinds;
    DesignParseResult& m_Result;
    std::vector<DefaultsScope> m_Scopes;
};

} // namespace

DesignParseResult ParseDesign(std::string_view xmlText, const KindRegistry& kinds) {
    DesignParseResult result;
    xml::XmlDocument document;
    if (!document.LoadXml(xmlText)) {
        const xml::XmlParseError& error = document.ParseError();
        std::string reason = error.reason;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
            reason.pop_back();
        }
        result.issues.push_back(DesignIssue{"view", "not well-formed XML at line " +
                                                        std::to_string(error.line) + ", position " +
                                                        std::to_string(error.linepos) + ": " + reason});
        return result;
    }
    Parser(kinds, result).ParseView(document.DocumentElement());
    return result;
}

std::vector<DesignIssue> LintDesign(const ViewDesign& design, const KindRegistry& kinds,
                                    const DesignCheck& extra) {
    std::vector<DesignIssue> issues;
    const auto& controls = design.controls;
    struct NameUse {
        std::string kind;
        bool single = false;
        bool array = false;
        bool kindsDiffer = false;
        std::set<int16_t> indices;
    };
    std::map<std::string, NameUse> names;
    std::map<std::pair<int, int16_t>, std::string> tabs;

    for (const ControlDesign& control : controls) {
        const std::string where = Where(control);
        const ControlKind* kind = kinds.Find(control.kind);
        if (kind == nullptr) {
            issues.push_back({where, "unknown control kind"});
            continue;
        }
        // Unique (name, index); arrays of one kind and never sharing a name with a single control.
        if (!control.name.empty()) {
            auto [it, isNew] = names.try_emplace(Fold(control.name));
            NameUse& use = it->second;
            if (isNew) {
                use.kind = control.kind;
            } else if (Fold(use.kind) != Fold(control.kind) && !use.kindsDiffer) {
                use.kindsDiffer = true;
                issues.push_back({where, "the name is used by a " + use.kind + " as well"});
            }
            if (control.index) {
                if (!use.indices.insert(*control.index).second) {
                    issues.push_back({where, "(name, index) is not unique"});
                }
                if (use.single && !use.array) {
                    issues.push_back({where, "an array member shares its name with a single control"});
                }
                use.array = true;
            } else {
                if (use.single) {
                    issues.push_back({where, "the name is not unique"});
                } else if (use.array) {
                    issues.push_back({where, "a single control shares its name with a control array"});
                }
                use.single = true;
            }
        }
        if (control.parent >= 0) {
            const ControlDesign& container = controls[static_cast<std::size_t>(control.parent)];
            const ControlKind* containerKind = kinds.Find(container.kind);
            if (containerKind == nullptr || containerKind->category != KindCategory::Container) {
                issues.push_back({where, "lies in " + Where(container) + ", which cannot hold controls"});
            }
        }
        if (control.tab) {
            auto [it, isNew] = tabs.try_emplace({control.parent, *control.tab}, where);
            if (!isNew) {
                issues.push_back(
                    {where, "tab index " + std::to_string(*control.tab) + " is also used by " + it->second});
            }
        }
        for (const std::string& name : control.props.Names()) {
            const PropertySpec* spec = kind->FindProperty(name);
            if (spec == nullptr || spec->allowed.empty()) {
                continue;
            }
            const Variant value = control.props.ReadProperty(name);
            int32_t number = 0;
            bool readable = true;
            try {
                number = com::CLng(value);
            } catch (const com::ComError&) {
                readable = false;
            }
            if (!readable ||
                std::find(spec->allowed.begin(), spec->allowed.end(), number) == spec->allowed.end()) {
                issues.push_back(
                    {where, "'" + spec->name + "' = " + com::CStr(value) + " is not an allowed value"});
            }
        }
        std::set<std::string> itemKeys;
        for (const ItemDesign& item : control.items) {
            const std::string key = com::CStr(item.attributes.ReadProperty("key", ""));
            if (!key.empty() && !itemKeys.insert(Fold(key)).second) {
                issues.push_back({where, "<" + item.element + "> key \"" + key + "\" is not unique"});
            }
        }
        if (extra) {
            extra(design, control, issues);
        }
    }
    return issues;
}

std::vector<DesignIssue> LintDesignText(std::string_view xmlText, const KindRegistry& kinds,
                                        const DesignCheck& extra) {
    DesignParseResult parsed = ParseDesign(xmlText, kinds);
    std::vector<DesignIssue> issues = std::move(parsed.issues);
    for (DesignIssue& issue : LintDesign(parsed.design, kinds, extra)) {
        issues.push_back(std::move(issue));
    }
    return issues;
}

std::string FormatIssues(const std::vector<DesignIssue>& issues) {
    std::string text;
    for (const DesignIssue& issue : issues) {
        if (!text.empty()) {
            text += "\n";
        }
        text += issue.where + ": " + issue.message;
    }
    return text;
}

void InstantiateDesign(UserControl& view, const ViewDesign& design, const KindRegistry& kinds) {
    view.SetDesignSize(design.width, design.height);
    std::vector<Control*> made;
    made.reserve(design.controls.size());
    for (const ControlDesign& control : design.controls) {
        try {
            const ControlKind* kind = kinds.Find(control.kind);
            if (kind == nullptr) {
                throw com::ComError(errDesign, "unknown control kind");
            }
            ControlPtr created = kind->create(*kind);
            created->Name(control.name);
            created->SetIndex(control.index);
            Control* container =
                control.parent >= 0 ? made[static_cast<std::size_t>(control.parent)] : nullptr;
            Control& placed = view.Controls().Append(created, container);
            made.push_back(&placed);

            // Enabled first: a timer designed disabled then never starts on the way.
            if (control.enabled) {
                placed.Enabled(*control.enabled);
            }
            // Typed properties through their setters; the rest is the design bag.
            for (const std::string& name : control.props.Names()) {
                const PropertySpec* spec = kind->FindProperty(name);
                if (spec != nullptr && spec->set) {
                    spec->set(placed, control.props.ReadProperty(name));
                } else {
                    placed.DesignProperties().WriteProperty(name, control.props.ReadProperty(name));
                }
            }
            // A user control is initialised and reads its bag before it first gets its size, as when a
            // saved form is loaded.
            if (auto* extender = dynamic_cast<Extender*>(&placed)) {
                extender->Object()->Initialize();
                extender->Object()->Load(placed.DesignProperties());
            }
            if (control.font || control.fontsize || control.bold) {
                Font font = placed.GetFont();
                font.name = control.font.value_or(font.name);
                font.size = control.fontsize.value_or(font.size);
                font.bold = control.bold.value_or(font.bold);
                placed.SetFont(font);
            }
            if (control.caption) {
                placed.Caption(*control.caption);
            }
            if (control.captionkey) {
                placed.CaptionKey(*control.captionkey);
            }
            if (control.tab) {
                placed.TabIndex(*control.tab);
            }
            placed.Move(control.left.value_or(placed.Left()), control.top.value_or(placed.Top()),
                        control.width.value_or(placed.Width()), control.height.value_or(placed.Height()));
            if (control.autosize) {
                placed.AutoSize(*control.autosize);
            }
            if (control.visible) {
                placed.Visible(*control.visible);
            }
            for (const ItemDesign& item : control.items) {
                kind->items->add(placed, item.attributes);
            }
        } catch (const com::ComError& error) {
            throw com::ComError(errDesign,
                                design.name + ": " + Where(control) + ": " + error.Description() +
                                    " (error " + std::to_string(error.Number()) + ")",
                                "LoadDesign");
        }
    }
}

void LoadDesign(UserControl& view, std::string_view xmlText, const KindRegistry& kinds) {
    DesignParseResult parsed = ParseDesign(xmlText, kinds);
    std::vector<DesignIssue> issues = std::move(parsed.issues);
    if (issues.empty()) {
        issues = LintDesign(parsed.design, kinds);
    }
    if (!issues.empty()) {
        const std::string name = parsed.design.name.empty() ? view.ClassName() : parsed.design.name;
        throw com::ComError(errDesign, "The design of " + name + " is refused:\n" + FormatIssues(issues),
                            "LoadDesign");
    }
    InstantiateDesign(view, parsed.design, kinds);
}

std::string DumpDesign(const ViewDesign& design) {
    std::ostringstream out;
    out << "view " << design.name << " " << design.width << " x " << design.height << "\n";
    for (std::size_t i = 0; i < design.controls.size(); ++i) {
        const ControlDesign& control = design.controls[i];
        out << i << ": " << Where(control);
        if (control.parent >= 0) {
            out << " in " << Where(design.controls[static_cast<std::size_t>(control.parent)]);
        }
        auto number = [&](const char* name, const std::optional<float>& value) {
            if (value) {
                out << " " << name << "=" << *value;
            }
        };
        number("left", control.left);
        number("top", control.top);
        number("width", control.width);
        number("height", control.height);
        if (control.tab) {
            out << " tab=" << *control.tab;
        }
        if (control.caption) {
            out << " caption=\"" << *control.caption << "\"";
        }
        for (const std::string& name : control.props.Names()) {
            out << " " << name << "=\"" << com::CStr(control.props.ReadProperty(name)) << "\"";
        }
        for (const ItemDesign& item : control.items) {
            out << " <" << item.element;
            for (const std::string& name : item.attributes.Names()) {
                out << " " << name << "=\"" << com::CStr(item.attributes.ReadProperty(name)) << "\"";
            }
            out << ">";
        }
        out << "\n";
    }
    return out.str();
}

} // namespace platform::ui
