#include "views/framework/ctlStatus.h"

#include "datamodel/clsDataElement.h"
#include "dtm/DTMMain.h"
#include "platform/com/PropertyBag.h"
#include "platform/controls/ParameterControls.h"
#include "platform/os/Paths.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "tests/platform/runtime/OnlineFakes.h"
#include "views/framework/CycleControls.h"
#include "views/framework/ctlCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace views {
namespace {

using datamodel::clsDataElement;
using platform::com::Variant;
namespace ui = platform::ui;

constexpr const char* ImageKeys[] = {"k_saved", "k_empty",   "k_online",  "k_mixed",
                                     "k_ok",    "k_changed", "k_commErr", "k_diagErr"};

// A status strip on a DTM of the build's installation (English dictionary), with the two elements the strip
// follows and two more that its host reads cyclically.
class StatusTest : public ::testing::Test {
protected:
    StatusTest() {
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        dtm = dtm::DTMMain::Create();
        context = dtm->Context();
        context->Loop(&loop);
        context->Dictionary().Load(*context, "DTMDictionary");
        dataStatus = Element(std::string(ctlStatus::DataStatusPath));
        diagnosis = Element(std::string(ctlStatus::DiagnosisPath));
        flow = Element("TRANS/FLOW");
        platform::controls::RegisterParameterControls(kinds, classes);
        RegisterCycleControls(classes, kinds);
    }
    ~StatusTest() override { platform::os::SetInstallFolder({}); }

    std::shared_ptr<clsDataElement> Element(const std::string& name) {
        if (auto existing =
                std::dynamic_pointer_cast<clsDataElement>(context->Parameters().GetElement(name))) {
            return existing;
        }
        auto e = std::make_shared<clsDataElement>();
        e->Name = name;
        context->Parameters().Add(e);
        return e;
    }

    // A strip as its host's design stores it, initialised with an embedded invoke id.
    std::shared_ptr<ctlStatus> NewStrip(bool cyclicRefresh = true,
                                        const std::string& invokeId = "host.status$") {
        auto strip = std::make_shared<ctlStatus>(*ui::EmbeddedDesign("ctlStatus"), kinds);
        strip->Initialize();
        platform::com::PropertyBag bag;
        bag.WriteProperty("CyclicRefresh", Variant::Boolean(cyclicRefresh));
        strip->Load(bag);
        strip->OnAddDiagnoseRequests.Connect([this](const ctlStatus::TransGrpPtr& group) {
            events.push_back("diagnose");
            group->AddRequest(diagnosis, false);
        });
        strip->OnAddCycleRequests.Connect([this](const ctlStatus::TransGrpPtr& group) {
            events.push_back("cycle");
            group->AddRequest(flow, false);
        });
        strip->OnRemoveRequests.Connect(
            [this](const ctlStatus::TransGrpPtr&) { events.push_back("remove"); });
        EXPECT_TRUE(strip->IDtmActiveXControl_Init(invokeId, "", dtm));
        return strip;
    }

    static std::string PanelPicture(const ctlStatus& strip, const char* panelKey) {
        const auto& picture = strip.StatusBar().Panels().Item(panelKey)->Picture();
        for (const char* key : ImageKeys) {
            if (strip.Images().Picture(key) == picture) {
                return key;
            }
        }
        return picture ? "?" : "";
    }
    static std::string PanelText(const ctlStatus& strip, const char* panelKey) {
        return strip.StatusBar().Panels().Item(panelKey)->Text();
    }
    static bool PanelVisible(const ctlStatus& strip, const char* panelKey) {
        return strip.StatusBar().Panels().Item(panelKey)->Visible();
    }
    void Changed(const std::shared_ptr<clsDataElement>& element) {
        context->GUIManager().NotifyParameterChanged(element, "");
    }

    platform::loop::ManualLoop loop;
    platform::loop::ScopedCurrentLoop currentLoop{loop};
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    std::shared_ptr<dtm::DTMMain> dtm;
    std::shared_ptr<platform::runtime::DTMContext> context;
    std::shared_ptr<clsDataElement> dataStatus, diagnosis, flow;
    std::vector<std::string> events;
};

TEST_F(StatusTest, InitShowsTheStateFoundAndRegistersAsNoMainView) {
    // Not main even with an id that does not end in "$".
    auto strip = NewStrip(true, "status");
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 1);
    EXPECT_EQ(context->GUIManager().OpenMainGUIs(), 0);
    EXPECT_EQ(PanelText(*strip, "pnlOnOffline"), "Not connected");
    EXPECT_EQ(PanelText(*strip, "pnlDiagnosis"), "Diagnosis");
    EXPECT_EQ(PanelText(*strip, "pnlParamChange"), "Data set");
    EXPECT_EQ(PanelPicture(*strip, "pnlOnOffline"), "k_empty");
    EXPECT_EQ(PanelPicture(*strip, "pnlDiagnosis"), "k_empty");
    EXPECT_EQ(PanelPicture(*strip, "ctlCycle"), "k_diagErr");
    for (const char* key : {"pnlOnOffline", "ctlCycle", "pnlDiagnosis", "pnlParamChange"}) {
        EXPECT_TRUE(PanelVisible(*strip, key)) << key;
    }
    // Without a channel the cycle was initialised but not switched on.
    EXPECT_NE(strip->Cycle().TransGroup(), nullptr);
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 0);
    EXPECT_EQ(strip->Cycle().Interval(), 4000);
    EXPECT_TRUE(strip->Cycle().AutomateDynamicIcons());
    EXPECT_TRUE(events.empty());
}

TEST_F(StatusTest, DataStatusPicture) {
    auto strip = NewStrip();
    struct Case {
        Variant value;
        const char* picture;
    };
    for (const Case& c : {Case{Variant(int16_t{0}), "k_saved"}, Case{Variant(int16_t{1}), "k_online"},
                          Case{Variant(int16_t{2}), "k_changed"}, Case{Variant(int16_t{3}), "k_mixed"},
                          Case{Variant(int32_t{-1}), "k_mixed"}, Case{Variant(1.0), "k_online"},
                          Case{Variant::String("x"), "k_mixed"}}) {
        dataStatus->TransientValue = c.value;
        Changed(dataStatus);
        EXPECT_EQ(PanelPicture(*strip, "pnlParamChange"), c.picture) << platform::com::CStr(c.value);
    }
    // Other elements leave the panel alone.
    dataStatus->TransientValue = Variant(int16_t{0});
    Changed(flow);
    EXPECT_EQ(PanelPicture(*strip, "pnlParamChange"), "k_mixed");
    // A change of the whole set reads it again.
    context->GUIManager().NotifyParameterSetChanged();
    EXPECT_EQ(PanelPicture(*strip, "pnlParamChange"), "k_saved");
}

TEST_F(StatusTest, DiagnosisPicture) {
    struct Case {
        const char* name;
        Variant deviceValue;
        int32_t flags;
        const char* picture;
    };
    const std::vector<Case> cases = {
        {"all zero bytes", Variant::ByteArray({0, 0, 0, 0}), 0, "k_ok"},
        {"one bit set", Variant::ByteArray({0, 0, 0x10, 0}), 0, "k_diagErr"},
        {"no value", Variant(), 0, "k_empty"},
        {"communication error wins", Variant::ByteArray({0, 0, 0, 0}), 0x10000, "k_commErr"},
        {"communication error without value", Variant(), 0x40000, "k_commErr"},
        {"number zero", Variant(int32_t{0}), 0, "k_ok"},
        {"number", Variant(int32_t{8}), 0, "k_diagErr"},
        {"other flags only", Variant::ByteArray({0}), 0x4, "k_ok"},
    };
    // The panel follows the element whether or not the strip runs its cycle.
    for (bool cyclic : {true, false}) {
        auto strip = NewStrip(cyclic);
        for (const Case& c : cases) {
            diagnosis->DeviceValue = c.deviceValue;
            diagnosis->StatusFlags(c.flags);
            Changed(diagnosis);
            EXPECT_EQ(PanelPicture(*strip, "pnlDiagnosis"), c.picture) << c.name << " cyclic " << cyclic;
        }
        strip->IDtmActiveXControl_PrepareToRelease();
    }
}

TEST_F(StatusTest, CycleRunsDiagnosisRequestsBeforeTheCyclicOnes) {
    context->CommManager().Communication(std::make_shared<platform::runtime::testing::ScriptedChannel>(loop));
    auto strip = NewStrip();
    // With a channel the cycle starts at Init, and the host's requests go into the one group in order.
    EXPECT_EQ(events, (std::vector<std::string>{"diagnose", "cycle"}));
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 1);
    EXPECT_EQ(PanelPicture(*strip, "ctlCycle"), "k_ok");
    const auto requested =
        context->CommManager().GetProcessedElements(strip->Cycle().TransGroup()->InvokeId());
    EXPECT_EQ(requested, (std::vector<platform::runtime::ElementPtr>{diagnosis, flow}));
    // The cycle marks what it reads.
    EXPECT_EQ(flow->DynamicCounter, 1);

    // The model of this instance cannot code the test elements, so the first run fails them at once.
    EXPECT_NE(diagnosis->StatusFlags() & ctlStatus::CommErrorFlags, 0);
    diagnosis->StatusFlags(0);
    diagnosis->DeviceValue = Variant::ByteArray({0, 0});
    Changed(diagnosis);
    EXPECT_EQ(PanelPicture(*strip, "pnlDiagnosis"), "k_ok");
    strip->RemoveRequests();
    EXPECT_EQ(events, (std::vector<std::string>{"diagnose", "cycle", "remove"}));
    EXPECT_EQ(PanelPicture(*strip, "ctlCycle"), "k_diagErr");
    EXPECT_EQ(flow->DynamicCounter, 0);
    // The strip resets the diagnosis picture on the remove event, but the cycle then takes back the dynamic
    // marks and announces each element, so the picture shows the element's state again.
    EXPECT_EQ(PanelPicture(*strip, "pnlDiagnosis"), "k_ok");
    diagnosis->DeviceValue = Variant();
    strip->AddRequests(); // the run of before still goes on: the box is checked, nothing added
    EXPECT_EQ(events.size(), 3u);
    strip->RemoveRequests();
    EXPECT_EQ(PanelPicture(*strip, "pnlDiagnosis"), "k_empty");

    loop.RunUntilIdle();
    strip->AddRequests();
    EXPECT_EQ(events.size(), 6u);
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 1);
    // Release clears the cycle.
    EXPECT_TRUE(strip->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 0);
    EXPECT_EQ(events.back(), "remove");
}

TEST_F(StatusTest, WithoutCyclicRefreshTheCycleIsNeverInitialised) {
    context->CommManager().Communication(std::make_shared<platform::runtime::testing::ScriptedChannel>(loop));
    auto strip = NewStrip(false);
    EXPECT_EQ(strip->Cycle().TransGroup(), nullptr);
    EXPECT_FALSE(PanelVisible(*strip, "pnlDiagnosis"));
    EXPECT_FALSE(PanelVisible(*strip, "ctlCycle"));
    EXPECT_TRUE(PanelVisible(*strip, "pnlOnOffline"));
    EXPECT_TRUE(PanelVisible(*strip, "pnlParamChange"));
    EXPECT_FALSE(strip->Controls().Item("ctlCycle").Visible());
    strip->AddRequests();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(strip->IDtmActiveXControl_PrepareToRelease());
}

TEST_F(StatusTest, SwitchingCyclicRefreshOffLaterHidesButLeavesTheCycleRunning) {
    context->CommManager().Communication(std::make_shared<platform::runtime::testing::ScriptedChannel>(loop));
    auto strip = NewStrip();
    strip->ClearPropertiesChanged();
    strip->CyclicRefresh(false);
    EXPECT_TRUE(strip->PropertiesChanged());
    EXPECT_FALSE(PanelVisible(*strip, "pnlDiagnosis"));
    EXPECT_FALSE(strip->Controls().Item("ctlCycle").Visible());
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 1);
    strip->RemoveRequests();
    EXPECT_EQ(strip->Cycle().CyclicRefresh(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"diagnose", "cycle"}));
    strip->CyclicRefresh(true);
    EXPECT_TRUE(PanelVisible(*strip, "pnlDiagnosis"));
}

TEST_F(StatusTest, ReleaseKeepsTheWindowAndUnregisters) {
    auto strip = NewStrip();
    strip->ShowWindow();
    EXPECT_TRUE(strip->IDtmActiveXControl_PrepareToRelease());
    EXPECT_TRUE(strip->WindowShown());
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    // After release notifications no longer reach it: the picture keeps its last state.
    dataStatus->TransientValue = Variant(int16_t{2});
    Changed(dataStatus);
    EXPECT_EQ(PanelPicture(*strip, "pnlParamChange"), "k_saved");
}

TEST_F(StatusTest, CyclicRefreshIsAlwaysStored) {
    auto strip = NewStrip();
    platform::com::PropertyBag bag;
    strip->Save(bag);
    EXPECT_EQ(bag.ReadProperty("CyclicRefresh"), Variant::Boolean(true));
    // A bag without the entry gives True.
    auto fresh = std::make_shared<ctlStatus>(*ui::EmbeddedDesign("ctlStatus"), kinds);
    fresh->Initialize();
    fresh->Load(platform::com::PropertyBag());
    EXPECT_TRUE(fresh->CyclicRefresh());
}

TEST_F(StatusTest, LayoutFitsPanelsToTheirTexts) {
    auto strip = NewStrip();
    strip->SetExtent(9000, 345);
    const float w = strip->Images().Picture("k_ok")->Width();
    const float p2 = strip->ScaleX(2);
    const float p4 = strip->ScaleX(4);
    const auto& panels = strip->StatusBar().Panels();
    EXPECT_FLOAT_EQ(panels.Item("pnlOnOffline")->Width(), strip->TextWidth("Not connected") + p4 + w);
    EXPECT_FLOAT_EQ(panels.Item("pnlDiagnosis")->Width(), strip->TextWidth("Diagnosis") + p4 + w);
    const auto& cycle = strip->Controls().Item("ctlCycle");
    EXPECT_FLOAT_EQ(cycle.Left(), strip->StatusBar().PanelLeft("ctlCycle") + p2 + w);
    EXPECT_FLOAT_EQ(panels.Item("ctlCycle")->Width(), cycle.Width() + 2 * p2 + w);
    EXPECT_FLOAT_EQ(cycle.Top(), (345 - cycle.Height() + strip->ScaleY(2)) / 2);
    EXPECT_FLOAT_EQ(panels.Item("pnlParamChange")->Width(), 1500);
}

} // namespace
} // namespace views
