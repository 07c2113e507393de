// Test support of the read-only overview pages: a configured instance of the real model, the pages made by
// their ProgIDs, and a transaction group that records the requests a page adds.
#pragma once

#include "datamodel/DesignParameterCheck.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/TransGrp.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/ViewDesign.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "views/framework/FrameworkViews.h"
#include "views/framework/ctlCycle.h"
#include "views/framework/ctlReadWrite.h"
#include "views/online/OnlineViewsB.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace views::testing {

// Keeps the path and direction of every request; runs nothing.
class RecordingGroup : public platform::runtime::TransGrp {
public:
    void Init(platform::runtime::DTMContext&) override {}
    int32_t OpenConnection() override { return 0; }
    int32_t Busy() override { return 0; }
    void AddRequest(const platform::runtime::ElementPtr& element, bool bWrite) override {
        Paths.push_back(element ? element->IPrivateDataElement_Name() : std::string("<null>"));
        Writes += bWrite ? 1 : 0;
    }
    int32_t Start(const std::shared_ptr<platform::runtime::IPrivateProcess>&, bool, bool) override {
        return 0;
    }
    bool IsOwnInvokeId(const std::string&) override { return false; }
    std::string InvokeId() override { return "recording"; }
    int32_t Close() override { return 0; }
    void Exit() override {}

    std::vector<std::string> Paths;
    int Writes = 0;
};

inline std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(DTM_SOURCE_DIR) + "/" + relativePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A configured instance without a communication channel, so the pages open without reading.
class OverviewPageFixture : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    OverviewPageFixture() {
        auto& kinds = platform::ui::KindRegistry::Instance();
        auto& classes = platform::com::ClassRegistry::Instance();
        platform::controls::RegisterParameterControls(kinds, classes);
        platform::controls::RegisterNavigationControls(kinds, classes);
        RegisterFrameworkViews(classes, kinds);
        RegisterOnlineViewsB(classes, kinds);
        Dtm = Configured();
        Context = Dtm->Context();
    }
    ~OverviewPageFixture() override {
        for (auto& view : Views) {
            view->IDtmActiveXControl_PrepareToRelease();
            view->Terminate();
        }
    }

    // The page as the navigation view makes it: by ProgID, initialised as a subordinate view.
    std::shared_ptr<clsReadOnlyOnlinePage> Open(const std::string& className) {
        auto object = platform::com::ClassRegistry::Instance().Create("RX38T906_4_02." + className);
        auto view = std::dynamic_pointer_cast<clsReadOnlyOnlinePage>(object);
        EXPECT_TRUE(view) << className;
        if (!view) {
            return nullptr;
        }
        EXPECT_TRUE(view->IDtmActiveXControl_Init("nav." + className + "$", "", Dtm));
        Views.push_back(view);
        return view;
    }

    static ctlReadWrite& ReadWriteOf(const clsReadOnlyOnlinePage& view) {
        return *view.Get<platform::ui::Extender>("ctlReadWrite1").ObjectAs<ctlReadWrite>();
    }
    static ctlCycle& CycleOf(const clsReadOnlyOnlinePage& view) {
        return *view.Get<platform::ui::Extender>("ctlCycle1").ObjectAs<ctlCycle>();
    }

    // The requests a read on demand, a write and (when the page has one) a cycle start add.
    struct Raised {
        std::vector<std::string> read, write, cycle;
    };
    static Raised RaiseRequestEvents(const clsReadOnlyOnlinePage& view, bool hasCycle) {
        const auto place = [] { return std::string("test"); };
        auto read = std::make_shared<RecordingGroup>();
        auto write = std::make_shared<RecordingGroup>();
        auto cycle = std::make_shared<RecordingGroup>();
        ReadWriteOf(view).OnAddReadRequests.Raise(place, read);
        ReadWriteOf(view).OnAddWriteRequests.Raise(place, write);
        if (hasCycle) {
            CycleOf(view).OnAddRequests.Raise(place, cycle);
        }
        EXPECT_EQ(read->Writes + cycle->Writes, 0);
        return {read->Paths, write->Paths, cycle->Paths};
    }

    std::vector<platform::ui::DesignIssue> LintDesign(const std::string& className) {
        return platform::ui::LintDesignText(ReadSourceFile("views/online/" + className + ".design.xml"),
                                            platform::ui::KindRegistry::Instance(),
                                            datamodel::ParameterTagCheck(Context->Parameters(), {{}}));
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::vector<std::shared_ptr<clsReadOnlyOnlinePage>> Views;
};

} // namespace views::testing
