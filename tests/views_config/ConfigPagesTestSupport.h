// A configured instance with the pages of the identification, input and profile groups registered, and
// the helpers that read what a page's parameter site bound.
#pragma once

#include "datamodel/clsDataElement.h"
#include "dtm/DTMMain.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateParamLink.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "views/config/ConfigPagesA.h"
#include "views/framework/FrameworkViews.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace views::testing {

inline void RegisterConfigPagesAForTests() {
    auto& kinds = platform::ui::KindRegistry::Instance();
    auto& classes = platform::com::ClassRegistry::Instance();
    platform::controls::RegisterParameterControls(kinds, classes);
    platform::controls::RegisterNavigationControls(kinds, classes);
    RegisterFrameworkViews(classes, kinds);
    RegisterConfigPagesA(classes, kinds);
}

// The bound rows of a page: element path to the parameter control showing it.
inline std::map<std::string, platform::controls::ctlParameter*>
BoundRows(const platform::ui::UserControl& page) {
    std::map<std::string, platform::controls::ctlParameter*> rows;
    const auto site =
        page.Get<platform::ui::Extender>("ctlParamSite1").ObjectAs<platform::controls::ctlParamSite>();
    for (const auto& link : site->Links()) {
        const auto element = link->IPrivateParamLink_DataElement();
        const auto object = link->IPrivateParamLink_ParameterCtl();
        auto* control = dynamic_cast<platform::controls::ctlParameter*>(object.get());
        if (control == nullptr) {
            if (const auto* extender = dynamic_cast<platform::ui::Extender*>(object.get())) {
                control = extender->ObjectAs<platform::controls::ctlParameter>().get();
            }
        }
        if (element && control) {
            rows[element->IPrivateDataElement_Name()] = control;
        }
    }
    return rows;
}

inline int CountParameterControls(const platform::ui::UserControl& page) {
    int count = 0;
    for (const auto& control : page.Controls()) {
        const auto* extender = dynamic_cast<const platform::ui::Extender*>(control.get());
        count += extender && extender->ObjectAs<platform::controls::ctlParameter>() ? 1 : 0;
    }
    return count;
}

class ConfigPagesFixture : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    ConfigPagesFixture() {
        RegisterConfigPagesAForTests();
        Dtm = Configured();
        Context = Dtm->Context();
    }
    ~ConfigPagesFixture() override {
        if (Page) {
            Page->IDtmActiveXControl_PrepareToRelease();
            Page->Terminate();
        }
    }

    // Creates the page by its ProgID as its host does; a block index of 0 leaves the page's own.
    std::shared_ptr<clsViewBase> Create(const std::string& className) {
        auto object = platform::com::ClassRegistry::Instance().Create("RX38T906_4_02." + className);
        auto page = std::dynamic_pointer_cast<clsViewBase>(object);
        if (page) {
            page->InitNew();
        }
        return page;
    }
    void Open(const std::string& className, int16_t blockIndex = 0) {
        Page = Create(className);
        ASSERT_TRUE(Page) << className;
        if (blockIndex != 0) {
            Page->BlockIndex(blockIndex);
        }
        ASSERT_TRUE(Page->IDtmActiveXControl_Init("5D1E0B7A-0000-4000-8000-000000000001.PAGE$", "", Dtm));
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::shared_ptr<clsViewBase> Page;
};

} // namespace views::testing
