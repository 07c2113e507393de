#include "views/framework/ViewSearch.h"

#include "datamodel/ModelBuild.h"
#include "dtm/clsFunctionMan.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/CommonControls.h"
#include "views/framework/clsSearchItem.h"

#include <array>
#include <charconv>
#include <exception>
#include <optional>
#include <string_view>

namespace views {

namespace ui = platform::ui;
using platform::controls::ctlParameter;

namespace {

// The kinds whose caption is looked up in the dictionary under the control's own key.
constexpr std::array<std::string_view, 6> CaptionKinds = {"Frame",    "CommandButton", "Label",
                                                          "CheckBox", "OptionButton",  "Menu"};
// The kinds a leaf of a jump gives the focus to, besides parameter controls.
constexpr std::array<std::string_view, 4> FocusKinds = {"CommandButton", "CheckBox", "OptionButton",
                                                        "TabStrip"};

template <std::size_t N> bool IsOneOf(const std::array<std::string_view, N>& kinds, std::string_view name) {
    for (std::string_view kind : kinds) {
        if (kind == name) {
            return true;
        }
    }
    return false;
}

ctlParameter* ParameterOf(const ui::Control& control) {
    if (const auto* extender = dynamic_cast<const ui::Extender*>(&control)) {
        return dynamic_cast<ctlParameter*>(extender->Object().get());
    }
    return nullptr;
}

// "<name>.<index>" for a control-array member, "<name>" for a single control.
std::string ControlPart(const ui::Control& control) {
    std::string part = control.Name();
    if (control.IsArrayMember()) {
        part += "." + std::to_string(control.Index());
    }
    return part;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t position = text.find(what); position != std::string::npos;
         position = text.find(what, position + with.size())) {
        text.replace(position, what.size(), with);
    }
}

// The rest of a path after a name, as a control-array index: a whole number that fits 16 bits.
std::optional<int16_t> IndexPart(std::string_view text) {
    int16_t index = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, index);
    if (text.empty() || error != std::errc() || last != end) {
        return std::nullopt;
    }
    return index;
}

// Collects the nested views' items of one walker, each prefixed with the host's prefix.
template <class Ask>
void AddNestedItems(SearchItems& result, const std::string& prefix, const ui::ControlCollection& controls,
                    Ask ask) {
    for (const ui::ControlPtr& control : controls) {
        try {
            IPrivateNavigation* nested = NestedView(*control);
            if (nested == nullptr) {
                continue;
            }
            for (const SearchItemPtr& item : ask(*nested, control->Name())) {
                item->Pfad = prefix + "." + item->Pfad;
                AddSearchItem(result, item);
            }
        } catch (const std::exception&) {
            // A failing nested view contributes nothing.
        }
    }
}

} // namespace

IPrivateNavigation* NestedView(const ui::Control& control) {
    if (const auto* extender = dynamic_cast<const ui::Extender*>(&control)) {
        return dynamic_cast<IPrivateNavigation*>(extender->Object().get());
    }
    return nullptr;
}

bool IsParameterControl(const ui::Control& control) {
    return ParameterOf(control) != nullptr;
}

void NavInitControl(const ui::ControlCollection& controls) {
    for (const ui::ControlPtr& control : controls) {
        try {
            if (IPrivateNavigation* nested = NestedView(*control)) {
                nested->IPrivateNavigation_InitControl(platform::com::Variant(""));
            } else if (ctlParameter* parameter = ParameterOf(*control)) {
                std::string tag = parameter->parameterTag();
                for (int i = 1; i <= datamodel::FunctionBlockCount; ++i) {
                    ReplaceAll(tag, "/" + std::to_string(i) + "/", "/%d/");
                }
                parameter->parameterTag(tag);
            }
        } catch (const std::exception&) {
            // One control that fails keeps the others from nothing.
        }
    }
}

SearchItems NavFindParameters(const std::string& prefix, const std::string& parTag,
                              const ui::ControlCollection& controls) {
    SearchItems result;
    AddNestedItems(result, prefix, controls, [&](IPrivateNavigation& nested, const std::string& name) {
        return nested.IPrivateNavigation_FindParameters(parTag, name);
    });
    for (const ui::ControlPtr& control : controls) {
        try {
            const ctlParameter* parameter = ParameterOf(*control);
            if (parameter != nullptr && parameter->parameterTag() == parTag) {
                AddSearchItem(result, NewSearchItem(prefix + "." + ControlPart(*control)));
            }
        } catch (const std::exception&) {
            // A failing control contributes nothing.
        }
    }
    return result;
}

SearchItems NavGetDictKeys(const std::string& prefix, const std::string& keyPrefix,
                           const ui::ControlCollection& controls) {
    SearchItems result;
    AddNestedItems(result, prefix, controls, [](IPrivateNavigation& nested, const std::string& name) {
        return nested.IPrivateNavigation_GetDictKeys(name);
    });
    for (const ui::ControlPtr& control : controls) {
        try {
            const std::string itemType = "key_" + control->TypeName();
            if (IsOneOf(CaptionKinds, control->TypeName())) {
                std::string key = keyPrefix + control->Name();
                if (control->IsArrayMember()) {
                    key += "_" + std::to_string(control->Index());
                }
                AddSearchItem(result, NewSearchItem(itemType, key, prefix + "." + ControlPart(*control)));
            } else if (const auto* strip = dynamic_cast<const ui::TabStrip*>(control.get())) {
                for (int32_t tab = 1; tab <= strip->Tabs().Count(); ++tab) {
                    const std::string number = "." + std::to_string(tab);
                    AddSearchItem(result, NewSearchItem(itemType, keyPrefix + control->Name() + number,
                                                        prefix + "." + control->Name() + number));
                }
            }
        } catch (const std::exception&) {
            // A failing control contributes nothing.
        }
    }
    return result;
}

ParameterControls NavGetParameters(const ui::ControlCollection& controls) {
    ParameterControls result;
    for (const ui::ControlPtr& control : controls) {
        if (IPrivateNavigation* nested = NestedView(*control)) {
            for (const auto& item : nested->IPrivateNavigation_GetParameters(control->Name())) {
                result.Add(item);
            }
        }
    }
    for (const ui::ControlPtr& control : controls) {
        if (IsParameterControl(*control)) {
            result.Add(control);
        }
    }
    return result;
}

bool NavTakeControlPath(platform::runtime::DTMContext* context, const std::string& ctlName,
                        std::string& path) {
    std::string taken = path;
    std::shared_ptr<dtm::clsFunctionMan> functions;
    if (taken.empty()) {
        if (context == nullptr) {
            return false;
        }
        functions = std::dynamic_pointer_cast<dtm::clsFunctionMan>(context->Functions());
        if (!functions || functions->ControlPfad.empty()) {
            return false;
        }
        taken = functions->ControlPfad;
    }
    const std::size_t dot = taken.find('.');
    if (dot == std::string::npos || taken.compare(0, dot, ctlName) != 0) {
        return false;
    }
    if (functions) {
        functions->ControlPfad.clear();
    }
    path = taken.substr(dot + 1);
    return true;
}

bool NavShowControl(const std::string& path, const ui::ControlCollection& controls, ui::Control*& found) {
    found = nullptr;
    const std::size_t dot = path.find('.');
    const std::string name = path.substr(0, dot);
    std::optional<int16_t> index;
    bool leaf = dot == std::string::npos;
    if (!leaf) {
        const std::string_view rest = std::string_view(path).substr(dot + 1);
        if (rest.find('.') == std::string_view::npos) {
            index = IndexPart(rest);
            leaf = index.has_value();
        }
    }

    if (leaf) {
        for (const ui::ControlPtr& control : controls) {
            if (control->Name() != name) {
                continue;
            }
            // A single control of the name is taken whatever index the path gave (a tab number).
            if (!index || !control->IsArrayMember() || control->Index() == *index) {
                found = control.get();
                break;
            }
        }
        if (found != nullptr && (IsOneOf(FocusKinds, found->TypeName()) || IsParameterControl(*found))) {
            try {
                found->SetFocus();
            } catch (const std::exception&) {
                // A control that cannot take the focus now (hidden, disabled) is still the one found.
            }
        }
        return true;
    }

    for (const ui::ControlPtr& control : controls) {
        if (control->Name() != name) {
            continue;
        }
        if (IPrivateNavigation* nested = NestedView(*control);
            nested != nullptr && nested->IPrivateNavigation_ShowControl(path, control->Name())) {
            found = control.get();
            return true;
        }
    }
    return false;
}

// ---- NavigationSearch ---------------------------------------------------------------------------------

void NavigationSearch::IPrivateNavigation_InitControl(const platform::com::Variant& data) {
    (void)data;
    NavInitControl(NavigationControls());
}

SearchItems NavigationSearch::IPrivateNavigation_FindParameters(const std::string& parTag,
                                                                const std::string& ctlName) {
    return NavFindParameters(NavigationName(ctlName), parTag, NavigationControls());
}

SearchItems NavigationSearch::IPrivateNavigation_GetDictKeys(const std::string& ctlName) {
    return NavGetDictKeys(NavigationName(ctlName), NavigationKeyPrefix(), NavigationControls());
}

bool NavigationSearch::IPrivateNavigation_ShowControl(const std::string& controlPfad,
                                                      const std::string& ctlName) {
    std::string path = controlPfad;
    const auto context = NavigationContext();
    if (!NavTakeControlPath(context.get(), NavigationName(ctlName), path)) {
        return false;
    }
    ui::Control* found = nullptr;
    if (!NavShowControl(path, NavigationControls(), found)) {
        return false;
    }
    NavigationShown(found);
    return true;
}

ParameterControls NavigationSearch::IPrivateNavigation_GetParameters(const std::string& ctlName) {
    (void)ctlName;
    return NavGetParameters(NavigationControls());
}

} // namespace views
