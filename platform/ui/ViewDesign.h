// View design files: the parsed design (ViewDesign), its loader into a control tree, and the lint.
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

// A tab, panel, list image, menu entry or list item given as a child element.
struct ItemDesign {
    std::string element;
    com::PropertyBag attributes; // typed by the kind's ItemSpec
};

// One control element, defaults resolved. Absent attributes stay absent (std::nullopt, or not in the
// bag): "not stored" is kept apart from "stored with the default value".
struct ControlDesign {
    std::string kind;
    std::string name;
    std::optional<int16_t> index;
    int parent = -1; // position of the container in ViewDesign::controls, -1 = the view
    std::optional<float> left, top, width, height;
    std::optional<int16_t> tab;
    std::optional<std::string> caption;
    std::optional<bool> visible, enabled, autosize, bold;
    std::optional<std::string> font;
    std::optional<float> fontsize;
    std::optional<std::string> captionkey;
    // The kind's own properties, attributes and <property key=...> children alike, under the spelling
    // of the kind's table.
    com::PropertyBag props;
    std::vector<ItemDesign> items;
};

struct ViewDesign {
    std::string name;
    float width = 0;
    float height = 0;
    std::vector<ControlDesign> controls; // document (pre-)order
};

// A problem found in a design: where (the control, as "kind name[(index)]", or "view") and what.
struct DesignIssue {
    std::string where;
    std::string message;
    bool operator==(const DesignIssue&) const = default;
};

struct DesignParseResult {
    ViewDesign design;
    std::vector<DesignIssue> issues; // empty when the design is good
};

// Parses a design text. Everything the format does not know is an issue: a bad root, an unknown kind,
// attribute, child element or property key, a value that does not read as its type, an index that is
// no 16-bit whole number of 0 or more, a control inside a control that holds none. Parsing goes on
// after an issue, so one run reports them all.
DesignParseResult ParseDesign(std::string_view xmlText, const KindRegistry& kinds = KindRegistry::Instance());

// A hook for checks the toolkit cannot make itself (a later layer checks parameter tags against the
// data model); it adds its findings to `issues`.
using DesignCheck = std::function<void(const ViewDesign& design, const ControlDesign& control,
                                       std::vector<DesignIssue>& issues)>;

// The rules beyond parsing: (name, index) unique, the members of an array of one kind and no single
// control sharing their name, containers that can hold controls, tab indices unique per container,
// values among the allowed ones of their property; then `extra` for every control.
std::vector<DesignIssue> LintDesign(const ViewDesign& design,
                                    const KindRegistry& kinds = KindRegistry::Instance(),
                                    const DesignCheck& extra = {});
// Parse and lint in one.
std::vector<DesignIssue> LintDesignText(std::string_view xmlText,
                                        const KindRegistry& kinds = KindRegistry::Instance(),
                                        const DesignCheck& extra = {});

// One line per issue, for failure messages and the error the loader raises.
std::string FormatIssues(const std::vector<DesignIssue>& issues);

// Builds the design's controls into the view, in document order (collection and stacking order):
// each control is made by its kind, placed in its container with the design geometry, given its
// common and typed properties and its items; a user control is initialised and reads its design bag.
// The view's extent becomes the design size. Picture paths are read below the installation folder.
// Raises errDesign when a control cannot be made (its kind is gone from the registry, a picture is
// missing), naming the control.
void InstantiateDesign(UserControl& view, const ViewDesign& design,
                       const KindRegistry& kinds = KindRegistry::Instance());

// Parses, lints and instantiates; any issue raises errDesign with all issues in the description.
// This is what a view's constructor calls with its embedded design.
void LoadDesign(UserControl& view, std::string_view xmlText,
                const KindRegistry& kinds = KindRegistry::Instance());

// A readable dump of the resolved design, one control per line with every explicit value, for review
// against the view's design tables and for debugging the defaults rules.
std::string DumpDesign(const ViewDesign& design);

} // namespace platform::ui
