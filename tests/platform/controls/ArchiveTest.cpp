#include "platform/controls/ArchiveCurve.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ctlDTMArchive.h"

#include "platform/com/ComError.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/TransGrp.h"
#include "platform/ui/ViewDesign.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

using runtime::testing::FakeElement;

const char* const MassFlow = "TRANS/1/FlowVarAr/MASS_FLOW/Value";
const char* const VolumeFlow = "TRANS/1/FlowVarAr/VOLUME_FLOW/Value";

TEST(ArchiveObjectTest, ANewObjectCountsEveryCurveUntilTheMaskIsSet) {
    ArchiveObject archive;
    EXPECT_EQ(archive.CheckCurveEnabled(), -1);
    struct Case {
        int32_t mask;
        int32_t index;
        bool checked;
    };
    const Case cases[] = {
        {-1, 0, true}, {-1, 31, true}, {-1, 32, false}, {-1, -1, false},       {3, 0, true},
        {3, 1, true},  {3, 2, false},  {0, 0, false},   {INT32_MIN, 31, true}, {INT32_MIN, 0, false},
    };
    for (const Case& c : cases) {
        archive.CheckCurveEnabled(c.mask);
        EXPECT_EQ(archive.IsCurveChecked(c.index), c.checked) << c.mask << " " << c.index;
    }
}

TEST(ArchiveObjectTest, KeepsAtMostMaxSamplesPerCurve) {
    ArchiveObject archive;
    archive.MaxSamples(3);
    for (int i = 1; i <= 5; ++i) {
        archive.AddSample("a", ArchiveSample{i, static_cast<double>(i)});
    }
    archive.AddSample("b", ArchiveSample{9, 9});
    ASSERT_EQ(archive.Samples("a").size(), 3U);
    EXPECT_EQ(archive.Samples("a").front(), (ArchiveSample{3, 3}));
    EXPECT_EQ(archive.Samples("b").size(), 1U);
    EXPECT_TRUE(archive.Samples("none").empty());
    archive.MaxSamples(0); // at least one stays
    EXPECT_EQ(archive.Samples("a").size(), 1U);
    EXPECT_EQ(archive.Samples("a").front().value, 5);
}

TEST(ArchiveCurveTest, ElementListKeysAreOptionalButUnique) {
    ArchiveCurve curve;
    auto record = std::make_shared<FakeElement>("TRANS/1/FlowVarAr/MASS_FLOW/");
    EXPECT_EQ(curve.ElementList().Add(record, ""), record);
    curve.ElementList().Add(record, "");
    curve.ElementList().Add(record, "k");
    EXPECT_EQ(curve.ElementList().Count(), 3);
    try {
        curve.ElementList().Add(record, "K");
        ADD_FAILURE();
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Number(), com::errDuplicateKey);
    }
    EXPECT_THROW(curve.ElementList().Add(nullptr, ""), com::ComError);
    EXPECT_TRUE(curve.Enabled());
    EXPECT_TRUE(curve.Accepts(1e300)); // no range set
    curve.SetCurveRange(100000.0, -100000.0, 0.0, 0.0);
    EXPECT_TRUE(curve.Accepts(-100000));
    EXPECT_FALSE(curve.Accepts(100000.5));
}

// A transaction group whose runs the test finishes by hand.
class FakeGroup : public runtime::TransGrp {
public:
    void Init(runtime::DTMContext&) override { ++inits; }
    int32_t OpenConnection() override { return 0; }
    int32_t Busy() override { return busy; }
    void AddRequest(const runtime::ElementPtr& element, bool bWrite) override {
        const std::string name = element->IPrivateDataElement_Name() + (bWrite ? " write" : " read");
        if (std::find(requests.begin(), requests.end(), name) == requests.end()) {
            requests.push_back(name);
        }
    }
    int32_t Start(const std::shared_ptr<runtime::IPrivateProcess>& target, bool bOneShot, bool) override {
        ++starts;
        cyclic = !bOneShot;
        sink = target;
        return startResult;
    }
    bool IsOwnInvokeId(const std::string& id) override { return id == invokeId; }
    std::string InvokeId() override { return invokeId; }
    int32_t Close() override { return 0; }
    void Exit() override { ++exits; }

    void Finish(bool ok, const std::string& id = "group") {
        if (auto target = sink.lock()) {
            target->IPrivateProcess_OnProcessFinished(id, com::Variant(ok));
        }
    }

    int inits = 0, starts = 0, exits = 0;
    int32_t busy = 0;
    int32_t startResult = runtime::crOk;
    bool cyclic = false;
    std::vector<std::string> requests;
    std::weak_ptr<runtime::IPrivateProcess> sink;
    std::string invokeId = "group";
};

// The archive page's part: a context with the two flows, the curves built as the page builds them
// (with the mask rebuilt when it is unset), and the control initialised with them.
class ArchiveControlTest : public ::testing::Test {
protected:
    ArchiveControlTest() : context(std::make_shared<runtime::DTMContext>()) {
        context->Loop(&loop);
        mass = Add(MassFlow, com::Variant(12.5));
        volume = Add(VolumeFlow, com::Variant(3.0));
        massRecord = Add("TRANS/1/FlowVarAr/MASS_FLOW/", {});
        archive->CheckCurveEnabled(-1);
        control->Initialize();
        control->InitNew();
        control->SetExtent(9135, 6675);
        control->CycleStateChanged.Connect([this](int16_t state) { states.push_back(state); });
    }
    ~ArchiveControlTest() override { control->Terminate(); }

    std::shared_ptr<FakeElement> Add(const std::string& name, const com::Variant& value) {
        auto element = std::make_shared<FakeElement>(name);
        element->IPrivateDataElement_TransientValue(value);
        context->Parameters().Add(element);
        return element;
    }

    void InitLikeThePage(bool useFakeGroup = true) {
        if (useFakeGroup) {
            control->SetTransGrpFactory([this] { return group; });
        }
        const bool rebuild = archive->CheckCurveEnabled() == -1;
        if (rebuild) {
            archive->CheckCurveEnabled(0);
        }
        ArchiveCurves curves;
        int16_t index = 0;
        for (const auto& element : {mass, volume}) {
            auto curve = std::make_shared<ArchiveCurve>();
            curve->ValueElement(element);
            curve->CurveNumber(index);
            curve->Enabled(true);
            curve->SetCurveRange(100000.0, -100000.0, 0.0, 0.0);
            if (element == mass) {
                curve->ElementList().Add(massRecord, "");
            }
            curve->CurveIndex(index);
            if (rebuild && curve->Enabled()) {
                archive->CheckCurveEnabled(archive->CheckCurveEnabled() | (1 << index));
            }
            curves.Add(curve, element->IPrivateDataElement_Name());
            ++index;
        }
        control->Init(context, curves, archive);
    }

    std::size_t SamplesOf(const char* name) const { return archive->Samples(name).size(); }

    loop::ManualLoop loop;
    std::shared_ptr<runtime::DTMContext> context;
    std::shared_ptr<FakeElement> mass, volume, massRecord;
    std::shared_ptr<ArchiveObject> archive = std::make_shared<ArchiveObject>();
    std::shared_ptr<FakeGroup> group = std::make_shared<FakeGroup>();
    std::shared_ptr<ctlDTMArchive> control = std::make_shared<ctlDTMArchive>();
    std::vector<int16_t> states;
};

TEST_F(ArchiveControlTest, TheCurvesHandedToInitComeBackAndANewArchiveGetsItsMaskBuilt) {
    InitLikeThePage();
    EXPECT_EQ(archive->CheckCurveEnabled(), 3);
    ASSERT_EQ(control->Curves().Count(), 2);
    EXPECT_EQ(control->Curves().Item(1)->ValueElement(), mass);
    EXPECT_EQ(control->Curves().Item(VolumeFlow)->CurveIndex(), 1);
    EXPECT_EQ(control->Archive(), archive);

    // A second opening leaves a mask that is set, 0 included.
    archive->CheckCurveEnabled(0);
    InitLikeThePage();
    EXPECT_EQ(archive->CheckCurveEnabled(), 0);
}

TEST_F(ArchiveControlTest, WithoutChannelEachCycleStoresTheDataSetValues) {
    InitLikeThePage(false); // the runtime's own group, which has no channel here
    control->Start();
    EXPECT_EQ(states, (std::vector<int16_t>{1}));
    loop.Advance(999);
    EXPECT_EQ(SamplesOf(MassFlow), 0U);
    loop.Advance(1);
    ASSERT_EQ(SamplesOf(MassFlow), 1U);
    EXPECT_EQ(archive->Samples(MassFlow).front(), (ArchiveSample{1000, 12.5}));
    EXPECT_EQ(archive->Samples(VolumeFlow).front(), (ArchiveSample{1000, 3.0}));

    mass->IPrivateDataElement_TransientValue(com::Variant(13.0));
    loop.Advance(1000);
    EXPECT_EQ(archive->Samples(MassFlow).back(), (ArchiveSample{2000, 13.0}));

    control->Stop();
    control->Stop();
    loop.Advance(5000);
    EXPECT_EQ(SamplesOf(MassFlow), 2U);
    EXPECT_EQ(states, (std::vector<int16_t>{1, 0}));
}

TEST_F(ArchiveControlTest, ADeviceReadStoresTheValuesWhenItHasFinishedWell) {
    InitLikeThePage();
    control->Start();
    EXPECT_EQ(group->inits, 1);
    loop.Advance(1000);
    EXPECT_EQ(group->starts, 1);
    EXPECT_TRUE(group->cyclic);
    EXPECT_EQ(group->requests, (std::vector<std::string>{"TRANS/1/FlowVarAr/MASS_FLOW/ read",
                                                         std::string(VolumeFlow) + " read"}));
    EXPECT_EQ(SamplesOf(MassFlow), 0U); // not before the read has finished

    loop.Advance(1000); // still running: this cycle passes
    EXPECT_EQ(group->starts, 1);
    group->Finish(true, "someone else");
    EXPECT_EQ(SamplesOf(MassFlow), 0U);
    group->Finish(true);
    EXPECT_EQ(SamplesOf(MassFlow), 1U);
    EXPECT_EQ(archive->Samples(MassFlow).front().time, 2000);

    loop.Advance(1000);
    group->Finish(false); // a failed read stores nothing
    EXPECT_EQ(SamplesOf(MassFlow), 1U);

    group->busy = 1;
    loop.Advance(1000);
    EXPECT_EQ(group->starts, 2);
    EXPECT_EQ(SamplesOf(MassFlow), 1U);
}

TEST_F(ArchiveControlTest, WithoutConnectionTheGroupsRefusalFallsBackToTheDataSet) {
    group->startResult = runtime::crNoChannel;
    InitLikeThePage();
    control->Start();
    loop.Advance(1000);
    EXPECT_EQ(group->starts, 1);
    EXPECT_EQ(SamplesOf(MassFlow), 1U);
}

TEST_F(ArchiveControlTest, OnlyEnabledCurvesInTheMaskAreRecorded) {
    archive->CheckCurveEnabled(1); // only the mass flow
    InitLikeThePage();
    control->Curves().Item(1)->SetCurveRange(10, -10, 0, 0); // 12.5 lies outside
    control->Start();
    loop.Advance(1000);
    group->Finish(true);
    EXPECT_EQ(SamplesOf(MassFlow), 0U);
    EXPECT_EQ(SamplesOf(VolumeFlow), 0U);
    EXPECT_EQ(group->requests, (std::vector<std::string>{"TRANS/1/FlowVarAr/MASS_FLOW/ read"}));

    archive->CheckCurveEnabled(2);
    volume->IPrivateDataElement_TransientValue(com::Variant()); // Empty has no number
    loop.Advance(1000);
    group->Finish(true);
    EXPECT_EQ(SamplesOf(VolumeFlow), 0U);
    volume->IPrivateDataElement_TransientValue(com::Variant("4.5"));
    loop.Advance(1000);
    group->Finish(true);
    ASSERT_EQ(SamplesOf(VolumeFlow), 1U);
    EXPECT_EQ(archive->Samples(VolumeFlow).front().value, 4.5);
}

TEST_F(ArchiveControlTest, TheCycleTimeSetsTheRecordingInterval) {
    group->startResult = runtime::crNoChannel;
    InitLikeThePage();
    control->Start();
    control->CycleTime(2000);
    loop.Advance(1999);
    EXPECT_EQ(SamplesOf(MassFlow), 0U);
    loop.Advance(1);
    EXPECT_EQ(SamplesOf(MassFlow), 1U);
    for (int32_t bad : {0, -5}) {
        try {
            control->CycleTime(bad);
            ADD_FAILURE() << bad;
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.Number(), 380);
        }
    }
    EXPECT_EQ(control->CycleTime(), 2000);
}

TEST_F(ArchiveControlTest, ExitStopsAndLetsGoButKeepsTheCurves) {
    InitLikeThePage();
    control->Start();
    loop.Advance(1000);
    control->Exit();
    EXPECT_EQ(states, (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(group->exits, 1);
    group->Finish(true); // a read that ends after the exit
    loop.Advance(5000);
    EXPECT_EQ(SamplesOf(MassFlow), 0U);
    EXPECT_EQ(control->Curves().Count(), 2);
    control->Exit();
    EXPECT_EQ(group->exits, 1);
}

TEST_F(ArchiveControlTest, AnInitWithoutArchiveObjectUsesOneOfItsOwn) {
    control->Init(context, ArchiveCurves(), nullptr);
    ASSERT_NE(control->Archive(), nullptr);
    EXPECT_EQ(control->Archive()->CheckCurveEnabled(), -1);
    EXPECT_EQ(control->Curves().Count(), 0);
}

TEST_F(ArchiveControlTest, DrawsTheRecordedTrendInTheCurvesColour) {
    group->startResult = runtime::crNoChannel;
    InitLikeThePage();
    control->Curves().Item(1)->CurveCaption("Mass flow");
    control->Start();
    loop.Advance(1000);
    mass->IPrivateDataElement_TransientValue(com::Variant(20.0));
    loop.Advance(1000);
    bool trend = false;
    bool legend = false;
    for (const ui::DrawOp& op : control->Canvas().Ops()) {
        if (const auto* line = std::get_if<ui::LineOp>(&op)) {
            trend = trend || (line->color == ui::RgbColor(0, 0, 192) && line->y1 != line->y2);
        }
        if (const auto* text = std::get_if<ui::TextOp>(&op)) {
            legend = legend || text->text == "Mass flow";
        }
    }
    EXPECT_TRUE(trend);
    EXPECT_TRUE(legend);
}

TEST(ArchiveDesignTest, TheDesignKeysLoad) {
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
    RegisterNavigationControls(kinds, classes);
    const std::string design =
        "<view name=\"ctlArchive\" width=\"9135\" height=\"6675\">"
        "<ctlDTMArchive name=\"ctlDTMArchive\" left=\"0\" top=\"0\" width=\"9135\" height=\"6675\""
        " minheight=\"6675\" minwidth=\"9135\" curvecount=\"3\" updateactranges=\"true\" "
        "propcolwidth=\"2300\""
        " trendvertscwidthfactor=\"1.3\" cycletime=\"1500\" cycleframevisible=\"false\"/>"
        "</view>";
    EXPECT_EQ(ui::FormatIssues(ui::LintDesignText(design, kinds)), "");
    ui::UserControl view("ctlArchive");
    ui::LoadDesign(view, design, kinds);
    auto archive = view.Get<ui::Extender>("ctlDTMArchive").ObjectAs<ctlDTMArchive>();
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->CurveCount(), 3);
    EXPECT_EQ(archive->CycleTime(), 1500);
    EXPECT_FALSE(archive->CycleFrameVisible());
    EXPECT_FLOAT_EQ(archive->TrendVertScWidthFactor(), 1.3F);
    view.Terminate();

    EXPECT_NE(std::dynamic_pointer_cast<ArchiveCurve>(classes.Create(ArchiveCurveProgId)), nullptr);
    auto created = std::dynamic_pointer_cast<ArchiveObject>(classes.Create(ArchiveObjectProgId));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->CheckCurveEnabled(), -1);
}

} // namespace
} // namespace platform::controls
