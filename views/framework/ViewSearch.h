// ViewSearch: the generic walkers of the view search over a view's controls, and the mixin through
// which a page implements IPrivateNavigation with them.
#pragma once

#include "platform/com/Collection.h"
#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/Control.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewInterfaces.h"

#include <memory>
#include <string>

namespace views {

using ParameterControls = platform::com::Collection<std::shared_ptr<platform::com::Object>>;

// A nested view is a control whose inner object implements IPrivateNavigation; null for any other.
IPrivateNavigation* NestedView(const platform::ui::Control& control);
// Whether the control is a parameter control (an extender of a ctlParameter).
bool IsParameterControl(const platform::ui::Control& control);

// Every walker looks at the controls in collection order.

// Nested views get InitControl; every parameter tag has its fixed block numbers ("/1/" to "/<block
// count>/") replaced by "/%d/", so the tag names the block by the link's index. Failures are ignored per
// control; a second call finds nothing more to replace.
void NavInitControl(const platform::ui::ControlCollection& controls);

// The parameter controls bound to parTag (exact, case-sensitive), nested views' hits first, keyed by
// prefix + "." + the hit's path; a path already present is dropped. Every failure is ignored: a failing
// control contributes nothing.
SearchItems NavFindParameters(const std::string& prefix, const std::string& parTag,
                              const platform::ui::ControlCollection& controls);

// The caption-bearing controls (Frame, CommandButton, Label, CheckBox, OptionButton, Menu: one item each)
// and every tab of a tab strip, nested views' items first, with ItemType "key_" + type name, DictKey
// keyPrefix + name [+ "_" + index] (tabs: keyPrefix + name + "." + tab number) and the control path.
// Every failure is ignored.
SearchItems NavGetDictKeys(const std::string& prefix, const std::string& keyPrefix,
                           const platform::ui::ControlCollection& controls);

// The parameter controls (the extenders as the collection holds them), nested views' first, without
// keys; duplicates are possible. A failing nested GetParameters reaches the caller.
ParameterControls NavGetParameters(const platform::ui::ControlCollection& controls);

// Whether the control path is meant for the view known as ctlName. An empty path takes the function
// manager's pending ControlPfad (only with a context). The path's first component must equal ctlName
// (case-sensitive); then a pending path taken is cleared there and the path comes back without its
// first component. A path with no "." names nothing inside a view: False, and it stays pending.
bool NavTakeControlPath(platform::runtime::DTMContext* context, const std::string& ctlName,
                        std::string& path);

// Follows the path: "name" or "name.index" selects a control of this view (True whether or not one was
// found; found is the control or null; buttons, check boxes, option buttons, parameter controls and tab
// strips get the focus, when they can take it); "name.rest" descends into the nested view of that name
// (True with found = the child when the child follows the rest, False when none does).
bool NavShowControl(const std::string& path, const platform::ui::ControlCollection& controls,
                    platform::ui::Control*& found);

// IPrivateNavigation by the walkers, for the pages and the views that host pages: a view derives from it
// and names its controls, its key prefix and (for the views that take a pending jump) its context.
class NavigationSearch : public IPrivateNavigation {
public:
    void IPrivateNavigation_InitControl(const platform::com::Variant& data) override;
    SearchItems IPrivateNavigation_FindParameters(const std::string& parTag,
                                                  const std::string& ctlName) override;
    SearchItems IPrivateNavigation_GetDictKeys(const std::string& ctlName) override;
    bool IPrivateNavigation_ShowControl(const std::string& controlPfad, const std::string& ctlName) override;
    ParameterControls IPrivateNavigation_GetParameters(const std::string& ctlName) override;

protected:
    virtual const platform::ui::ControlCollection& NavigationControls() const = 0;
    // The view's class name followed by "_".
    virtual std::string NavigationKeyPrefix() const = 0;
    // The context that lets ShowControl take the function manager's pending jump; null (the default) for
    // the pages that follow only paths handed to them by their container.
    virtual std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const { return nullptr; }
    // The name used as the prefix of results and stripped from control paths: ctlName by default (the
    // tabbed block view uses its own class name).
    virtual std::string NavigationName(const std::string& ctlName) const { return ctlName; }
    // Called after ShowControl followed a path here to a control of this view (found may be null).
    virtual void NavigationShown(platform::ui::Control* found) { (void)found; }
};

} // namespace views
