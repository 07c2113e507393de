// SearchTestSupport: test pages that implement the view search with the walkers, built from design texts.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/controls/ParameterControls.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/ViewSearch.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace views::searchtest {

namespace ui = platform::ui;

// A page or host: its controls come from its design, its search from the walkers. With a context it takes
// the function manager's pending jump, as the top-level views do.
class SearchPage : public ui::UserControl, public NavigationSearch {
public:
    SearchPage(const std::string& className, const std::string& design, const ui::KindRegistry& kinds)
        : UserControl(className) {
        ui::LoadDesign(*this, design, kinds);
    }

    std::shared_ptr<platform::runtime::DTMContext> context;
    std::vector<ui::Control*> shown; // what each ShowControl that followed a path here found

protected:
    const ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return ClassName() + "_"; }
    std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const override { return context; }
    void NavigationShown(ui::Control* found) override { shown.push_back(found); }
};

// The built-in kinds, the parameter controls and one kind per test page class, made from its design.
// Each kind is also creatable at run time under "Test." + class name.
class SearchKinds {
public:
    SearchKinds() { platform::controls::RegisterParameterControls(kinds, classes); }

    void AddPage(const std::string& className, std::string design) {
        designs[className] = std::move(design);
        kinds.Register(ui::UserControlKind(
            className,
            [this, className] {
                return std::make_shared<SearchPage>(className, designs.at(className), kinds);
            },
            {}, "Test." + className));
    }
    std::shared_ptr<SearchPage> Make(const std::string& className) {
        return std::make_shared<SearchPage>(className, designs.at(className), kinds);
    }

    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    std::map<std::string, std::string> designs;
};

} // namespace views::searchtest
