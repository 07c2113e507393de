// KindRegistry: every control kind with its toolkit type name, its properties and how to make it.
#pragma once

#include "platform/com/Variant.h"
#include "platform/ui/Control.h"
#include "platform/ui/UserControl.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// How a property's design text is read and what Variant kind it becomes.
enum class PropType {
    Boolean, // "true"/"false" (any case), "-1"/"1", "0" -> Boolean
    Integer, // 16-bit -> Integer
    Long,    // 32-bit, also "&H..." -> Long
    Single,  // decimal with "." -> Single
    String,  // as written -> String
    Color,   // "&H8000000F&", "0x8000000F" or decimal -> Long (the colour's bits)
    Picture, // a file below the installation folder, "/"-separated, no ".." -> String
};

// One property of a kind. A property with a setter is applied to the control when a design is loaded
// and can be read and written late-bound by name (GetControlProperty/SetControlProperty); one without
// is a design-time property that goes into the control's design bag (for a user control, the bag its
// ReadProperties receives). `allowed`, when given, lists the only values the lint accepts.
struct PropertySpec {
    std::string name; // as written in designs; matched without regard to case
    PropType type = PropType::String;
    std::function<com::Variant(const Control&)> get;
    std::function<void(Control&, const com::Variant&)> set;
    std::vector<int32_t> allowed;
};

// The child elements a kind takes (tabs, panels, list images, menu entries, list items) and how one
// is added to a control.
struct ItemSpec {
    std::string element;                  // "Tab", "Panel", "ListImage", "MenuItem", "ListItem"
    std::vector<PropertySpec> attributes; // no setters; the values arrive in the bag of `add`
    std::function<void(Control&, const com::PropertyBag& attributes)> add;
};

enum class KindCategory {
    Intrinsic,   // a toolkit control
    Container,   // a toolkit control other controls lie in (frame, picture box)
    UserControl, // a user control sited through an Extender; its design properties form its bag
};

struct ControlKind {
    std::string typeName;
    // The ProgID for run-time creation ("VB.Label"); empty when the kind is created only by design.
    std::string progId;
    KindCategory category = KindCategory::Intrinsic;
    // Besides the common properties every kind has (CommonProperties()).
    std::vector<PropertySpec> properties;
    std::optional<ItemSpec> items;
    // Makes a control of the kind (for a user control: the Extender with its new inner object).
    std::function<ControlPtr(const ControlKind& kind)> create;

    // The kind's own property or a common one; null when the kind has no such property.
    const PropertySpec* FindProperty(std::string_view name) const;
};

// The kinds the loader, the lint, run-time Controls.Add and a renderer know. Higher layers add their
// own (ctlParameter, ctlHeadline, ...) with Register or RegisterUserControlKind at start-up; a test
// builds its own registry from the built-in kinds.
class KindRegistry {
public:
    // The process-wide registry, holding the built-in kinds from the start.
    static KindRegistry& Instance();
    // A registry with only the built-in kinds.
    static KindRegistry WithBuiltins();

    // Registers or replaces (same type name, any case) a kind; an empty name or factory raises 5.
    void Register(ControlKind kind);
    const ControlKind* Find(std::string_view typeName) const;
    const ControlKind* FindByProgId(std::string_view progId) const;
    std::vector<const ControlKind*> Kinds() const;

    // The attributes every control element may carry, applied through Control's members:
    // left, top, width, height, tab, caption, visible, enabled, font, fontsize, bold, autosize,
    // captionkey (name and index are structural and read by the loader itself).
    static const std::vector<PropertySpec>& CommonProperties();

private:
    std::vector<std::shared_ptr<const ControlKind>> m_Kinds;
};

// A kind for a user control class made by `factory`; `designKeys` are the design-time properties its
// ReadProperties reads (types for the loader and the lint, optional allowed values).
ControlKind UserControlKind(std::string typeName, std::function<UserControlPtr()> factory,
                            std::vector<PropertySpec> designKeys, std::string progId = {});
// Shorthand for a design key without setter.
PropertySpec DesignKey(std::string name, PropType type, std::vector<int32_t> allowed = {});

// Reads a design text as the type says; nullopt when the text is not such a value.
std::optional<com::Variant> ParsePropertyText(PropType type, std::string_view text);

// Late-bound access by property name through the kind's table (the control's kind is found by its
// type name). Raises 438 "Object doesn't support this property or method" for a property without
// accessor on that kind.
com::Variant GetControlProperty(const Control& control, std::string_view name,
                                const KindRegistry& kinds = KindRegistry::Instance());
void SetControlProperty(Control& control, std::string_view name, const com::Variant& value,
                        const KindRegistry& kinds = KindRegistry::Instance());

} // namespace platform::ui
