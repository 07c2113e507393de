// Tests of the manufacturer-specific change and dependency handlers on a small fixture of the elements they
// touch, with a recording model that sees every announcement.
#include "blocks/tables/DataModel_Manufacturer.h"

#include "blocks/tables/BlockTable.h"
#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/ModelBuild.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace blocks::tables;
using namespace datamodel;
using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::DTMContext;
using IV = InitValue;

// Records every change the runtime hands to the model and every data-set notification; a test can add the
// reaction of the model's data-set handling.
class RecordingModel : public platform::runtime::IPrivateDataModel, public IUnitTableProvider {
public:
    RecordingModel() { blocks::units::RegisterModelBuildUnits(Units); }
    blocks::units::clsPROFIBUSProfil3Units& PROFIBUSProfil3Units() override { return Units; }
    std::string IPrivateDataModel_DTMName() override { return {}; }
    std::string IPrivateDataModel_DTMVendor() override { return {}; }
    std::string IPrivateDataModel_DTMVersion() override { return {}; }
    Variant IPrivateDataModel_DTMDate() override { return {}; }
    std::string IPrivateDataModel_DTMDescriptor() override { return {}; }
    void IPrivateDataModel_CreateModel(DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const platform::runtime::ElementPtr& element, DTMContext&) override {
        Announced.push_back(element->IPrivateDataElement_Name());
    }
    void IPrivateDataModel_DataSetChanged(DTMContext&) override {
        ++DataSetChanges;
        if (OnDataSetChanged) {
            OnDataSetChanged();
        }
    }
    bool IPrivateDataModel_BuildTransactionRequest(DTMContext&, platform::runtime::TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }
    bool IPrivateDataModel_ReadTransactionResponse(DTMContext&, platform::runtime::TransactionRequest&, bool,
                                                   const platform::runtime::ElementPtr&) override {
        return false;
    }

    blocks::units::clsPROFIBUSProfil3Units Units;
    std::vector<std::string> Announced;
    int DataSetChanges = 0;
    std::function<void()> OnDataSetChanged;
};

// The navigation capability of the instance's state object.
class RecordingState : public platform::com::Object, public INavigationStructure {
public:
    void UpdateNavigationStructure(DTMContext&) override { ++Calls; }
    int Calls = 0;
};

const std::string TB = "TRANS/1/FlowVarAr/";
const std::string AI = "FUNC/1/AI/";

class ManuHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Context->Parameters().DataModel(m_Model);
        m_Folder = std::filesystem::temp_directory_path() /
                   // CTest runs every case in a process of its own, in parallel: the process id keeps their
                   // folders apart (the fixture's address alone repeats across processes).
                   ("manu_handlers_" + std::to_string(::getpid()) + "_" +
                    std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_Folder / "Resources");
        m_Context->InstallFolder(m_Folder.string());

        const BlockScope pb{.prefix = "PHYS/", .blockType = pbfPhysicalBlock, .blockNumber = 0};
        const BlockScope tb{.prefix = TB, .blockType = pbfTransducerBlock, .blockNumber = 1};
        const BlockScope ai{.prefix = AI, .blockType = pbfFunctionAIBlock, .blockNumber = 1};
        const BlockScope tot2{.prefix = "FUNC/2/TOT/", .blockType = pbfFunctionTOTBlock, .blockNumber = 2};
        const BlockScope tot3{.prefix = "FUNC/3/TOT/", .blockType = pbfFunctionTOTBlock, .blockNumber = 3};
        const BlockScope none{};
        auto& p = Params();
        ApplyBlockRow(
            p, none,
            {.path = "SlaveBusParamSet_WholeString",
             .type = vtString,
             .initial = IV::Text("002C0000000000000000000000000000000C00640A00B7D200000000000C428408054"
                                 "1848541848500020002")});
        for (auto name : {"IDENT_NUMBER_SELECTOR", "WRITE_LOCKING", "MANU/FLOAT_MATERIAL", "MANU/FLOAT_SHAPE",
                          "MANU/CONE_NUMBER"}) {
            ApplyBlockRow(p, pb, {.path = name, .type = vtUnsigned16, .initial = IV::Integer(252)});
        }
        for (auto name : {"MANU/FLOAT_MATERIAL_TEXT", "MANU/FLOAT_SHAPE_TEXT", "MANU/CONE_NUMBER_TEXT"}) {
            ApplyBlockRow(p, pb, {.path = name, .type = vtString, .length = 16, .validity = false});
        }
        for (auto name : {"MANU/LOWER_RANGE_LIMIT", "MANU/CUT_OFF_HYSTERESIS", "LOW_FLOW_CUTOFF"}) {
            ApplyBlockRow(p, tb, {.path = name, .type = vtFloat, .initial = IV::Double(0.0), .unit = 1349});
        }
        ApplyBlockRow(p, tb, {.path = "ZERO_POINT_ADJUST", .type = vtUnsigned8, .initial = IV::Integer(0)});
        ApplyBlockRow(p, none,
                      {.path = "~/ZERO_POINT_ADJUST", .type = vtUnsigned8, .initial = IV::Integer(0)});
        ApplyBlockRow(p, tb, {.path = "MANU/PHASE_OF_FLUID", .type = vtUnsigned8, .initial = IV::Integer(0)});
        ApplyBlockRow(p, tb,
                      {.path = "VOLUME_FLOW_UNITS", .type = vtUnsigned16, .initial = IV::Integer(1349)});
        ApplyBlockRow(p, tb, {.path = "MASS_FLOW_UNITS", .type = vtUnsigned16, .initial = IV::Integer(1322)});
        ApplyBlockRow(p, tb, {.path = "NOMINAL_SIZE", .type = vtFloat, .initial = IV::Double(0.0)});
        ApplyBlockRow(p, tb,
                      {.path = "NOMINAL_SIZE_UNITS", .type = vtUnsigned16, .initial = IV::Integer(1013)});
        Get(TB + "VOLUME_FLOW_UNITS")->ValueLists = Variant::String("0:{1349:m3/h}1:{1530:Nm3/h}");
        Get(TB + "NOMINAL_SIZE")->ValueLists = Variant::String("0:{15:DN15}1:{0.5:1/2 in}");
        for (auto name : {"CHANNEL", "OUT_SCALE/DecPoint"}) {
            ApplyBlockRow(p, ai, {.path = name, .type = vtUnsigned16, .initial = IV::Integer(273)});
        }
        for (auto name : {"PV_SCALE/Up_Val", "PV_SCALE/Lo_Val", "SIMULATE/Value", "OUT/Value", "ALARM_HYS",
                          "HI_LIM", "OUT_SCALE/Lo_Val"}) {
            ApplyBlockRow(p, ai, {.path = name, .type = vtFloat, .initial = IV::Double(0.0), .unit = 1349});
        }
        for (const auto* scope : {&tot2, &tot3}) {
            ApplyBlockRow(p, *scope, {.path = "HI_LIM", .type = vtFloat, .initial = IV::Double(0.0)});
            ApplyBlockRow(p, *scope,
                          {.path = "UNIT_TOT", .type = vtUnsigned16, .initial = IV::Integer(1034)});
            Get(std::string(scope->prefix) + "UNIT_TOT")->ValueLists =
                Variant::String("0:{1088:kg}1:{1034:m3}");
        }
        for (const auto& element : p) {
            auto e = std::dynamic_pointer_cast<clsDataElement>(element);
            e->TransientValue = e->InitialValue;
            e->DeviceValue = e->InitialValue;
            e->nTransientUnit = e->nInitUnit;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    platform::runtime::Parameters& Params() { return m_Context->Parameters(); }
    std::shared_ptr<clsDataElement> Get(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(Params().GetElement(path));
    }
    void WriteIni(const std::string& text) { std::ofstream(m_Folder / "Resources" / "DTM.ini") << text; }
    void SetTransient(const std::string& path, const Variant& value) { Get(path)->TransientValue = value; }
    void ChangeTB(const std::string& path) { ManuTBParameterChanged(1, Get(path), *m_Context); }

    std::shared_ptr<DTMContext> m_Context = std::make_shared<DTMContext>();
    std::shared_ptr<RecordingModel> m_Model = std::make_shared<RecordingModel>();
    std::filesystem::path m_Folder;
};

// ---- Physical block --------------------------------------------------------------------------------------

struct FreeTextCase {
    const char* selector;
    Variant value;
    bool valid;
};

TEST_F(ManuHandlersTest, FreeTextsAreValidOnlyForSelector249) {
    const std::vector<FreeTextCase> cases{
        {"PHYS/MANU/FLOAT_SHAPE", Variant::Integer(249), true},
        {"PHYS/MANU/FLOAT_SHAPE", Variant::Integer(252), false},
        {"PHYS/MANU/FLOAT_MATERIAL", Variant::Byte(249), true},
        {"PHYS/MANU/FLOAT_MATERIAL", Variant::Integer(0), false},
        {"PHYS/MANU/CONE_NUMBER", Variant::Long(249), true},
        {"PHYS/MANU/CONE_NUMBER", Variant(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " " + platform::com::CStr(c.value));
        m_Model->Announced.clear();
        SetTransient(c.selector, c.value);
        ManuPBParameterChanged(Get(c.selector), Params(), 1);
        EXPECT_EQ(Get(std::string(c.selector) + "_TEXT")->Validity(), c.valid);
        EXPECT_EQ(m_Model->Announced, std::vector<std::string>{std::string(c.selector) + "_TEXT"});
    }
}

TEST_F(ManuHandlersTest, IdentNumberSelectorWritesTheIdentNumberAndAnnouncesTheSet) {
    const struct {
        int16_t selector;
        const char* ident;
    } cases[] = {{0, "9740"}, {1, "B7D2"}, {2, "B7D2"}};
    for (const auto& c : cases) {
        m_Model->Announced.clear();
        SetTransient("PHYS/IDENT_NUMBER_SELECTOR", Variant::Integer(c.selector));
        ManuPBParameterChanged(Get("PHYS/IDENT_NUMBER_SELECTOR"), Params(), 1);
        const std::string text = Get("SlaveBusParamSet_WholeString")->TransientValue.AsString();
        EXPECT_EQ(text.substr(44, 4), c.ident) << c.selector;
        EXPECT_EQ(text.size(), 88u);
        EXPECT_EQ(m_Model->Announced, std::vector<std::string>{"SlaveBusParamSet_WholeString"});
    }
}

TEST_F(ManuHandlersTest, ShortSlaveParameterSetFailsCleanly) {
    SetTransient("SlaveBusParamSet_WholeString", Variant::String("002C"));
    EXPECT_THROW(ManuPBParameterChanged(Get("PHYS/IDENT_NUMBER_SELECTOR"), Params(), 1), ComError);
    EXPECT_TRUE(m_Model->Announced.empty());
}

TEST_F(ManuHandlersTest, WriteLockingNotifiesTheDataSetOnceEvenWhenItComesBack) {
    auto writeLocking = Get("PHYS/WRITE_LOCKING");
    int nested = 0;
    m_Model->OnDataSetChanged = [&] {
        // The data-set handling visits WRITE_LOCKING again; the guard must make that call do nothing.
        EXPECT_TRUE(ManuPBWriteLockingGuard());
        ++nested;
        ManuPBParameterChanged(writeLocking, Params(), 2);
    };
    ManuPBParameterChanged(writeLocking, Params(), 1);
    EXPECT_EQ(m_Model->DataSetChanges, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(ManuPBWriteLockingGuard());
    // A second change is a new reaction.
    ManuPBParameterChanged(writeLocking, Params(), 1);
    EXPECT_EQ(m_Model->DataSetChanges, 2);
}

TEST_F(ManuHandlersTest, WriteLockingGuardIsClearedWhenTheNotificationFails) {
    m_Model->OnDataSetChanged = [] { throw ComError(1234, "boom", "test"); };
    try {
        ManuPBParameterChanged(Get("PHYS/WRITE_LOCKING"), Params(), 1);
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 1234);
        EXPECT_EQ(e.Description(), "boom");
        EXPECT_EQ(e.Source(), "test");
    }
    EXPECT_FALSE(ManuPBWriteLockingGuard());
    m_Model->OnDataSetChanged = nullptr;
    ManuPBParameterChanged(Get("PHYS/WRITE_LOCKING"), Params(), 1);
    EXPECT_EQ(m_Model->DataSetChanges, 2);
}

// ---- Transducer block ------------------------------------------------------------------------------------

struct CutoffCase {
    const char* name;
    const char* ini;
    int16_t limitUnit; // the unit the lower range limit is shown in
    double limit;
    int16_t shownUnit; // the unit the cut-off values are shown in (their initial unit stays m³/h)
    double hysteresisMax;
    std::optional<double> cutoffMax;
};

TEST_F(ManuHandlersTest, CutOffRangesFollowTheLowerRangeLimit) {
    const std::vector<CutoffCase> cases{
        {"both keys true", "[Advanced]\nLowFlowCutoffRangeValidation=true\nLowFlowCutoffWritable=TRUE\n",
         1349, 0.5, 1349, 0.1, 0.4},
        {"writable missing", "[Advanced]\nLowFlowCutoffRangeValidation=TRUE\n", 1349, 0.5, 1349, 0.1, {}},
        {"validation not true",
         "[Advanced]\nLowFlowCutoffRangeValidation=yes\nLowFlowCutoffWritable=TRUE\n",
         1349,
         0.5,
         1349,
         0.1,
         {}},
        {"no ini file", nullptr, 1349, 0.5, 1349, 0.1, {}},
        // The limit in m³/s: the bounds are stored in m³/h, the unit range checks read them in.
        {"limit in another unit",
         "[Advanced]\nLowFlowCutoffRangeValidation=TRUE\nLowFlowCutoffWritable=TRUE\n", 1347, 0.001, 1349,
         0.72, 2.88},
        // The cut-off shown in L/h does not change the unit of its bounds.
        {"cut-off shown in L/h",
         "[Advanced]\nLowFlowCutoffRangeValidation=TRUE\nLowFlowCutoffWritable=TRUE\n", 1349, 0.5, 1353, 0.1,
         0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_Folder / "Resources" / "DTM.ini");
        if (c.ini) {
            WriteIni(c.ini);
        }
        auto cutoff = Get(TB + "LOW_FLOW_CUTOFF");
        cutoff->SetRange(0, Variant::Double(-1.0), Variant::Double(-1.0));
        for (auto name : {"MANU/CUT_OFF_HYSTERESIS", "LOW_FLOW_CUTOFF"}) {
            Get(TB + name)->nTransientUnit = c.shownUnit;
        }
        auto limit = Get(TB + "MANU/LOWER_RANGE_LIMIT");
        limit->nTransientUnit = c.limitUnit;
        limit->TransientValue = Variant::Single(static_cast<float>(c.limit));
        m_Model->Announced.clear();
        ChangeTB(TB + "MANU/LOWER_RANGE_LIMIT");

        Variant min, max;
        ASSERT_TRUE(Get(TB + "MANU/CUT_OFF_HYSTERESIS")->GetRange(0, min, max));
        EXPECT_EQ(min, Variant::Integer(0));
        EXPECT_NEAR(max.AsDouble(), c.hysteresisMax, 1e-6 * c.hysteresisMax);
        ASSERT_TRUE(cutoff->GetRange(0, min, max));
        std::vector<std::string> expected{TB + "MANU/CUT_OFF_HYSTERESIS"};
        if (c.cutoffMax) {
            EXPECT_EQ(min, Variant::Integer(0));
            EXPECT_NEAR(max.AsDouble(), *c.cutoffMax, 1e-6 * *c.cutoffMax);
            expected.push_back(TB + "LOW_FLOW_CUTOFF");
        } else {
            EXPECT_EQ(max, Variant::Double(-1.0)) << "the cut-off's range stays as it was";
        }
        EXPECT_EQ(m_Model->Announced, expected);
    }
}

TEST_F(ManuHandlersTest, InvalidLowerRangeLimitEndsTheHandlerWithAnError) {
    SetTransient(TB + "MANU/LOWER_RANGE_LIMIT", Variant::Double(std::numeric_limits<double>::infinity()));
    EXPECT_THROW(ChangeTB(TB + "MANU/LOWER_RANGE_LIMIT"), ComError);
}

TEST_F(ManuHandlersTest, ZeroPointAdjustLatchesOnce) {
    SetTransient(TB + "ZERO_POINT_ADJUST", Variant::Integer(1));
    Get(TB + "ZERO_POINT_ADJUST")->DeviceValue = Variant::Integer(1);
    ChangeTB(TB + "ZERO_POINT_ADJUST");
    auto latch = Get("~/ZERO_POINT_ADJUST");
    EXPECT_EQ(latch->TransientValue, Variant::Integer(1));
    EXPECT_EQ(latch->DeviceValue, Variant::Integer(1));
    EXPECT_EQ(m_Model->Announced, std::vector<std::string>{"~/ZERO_POINT_ADJUST"});

    m_Model->Announced.clear();
    SetTransient(TB + "ZERO_POINT_ADJUST", Variant::Integer(2));
    ChangeTB(TB + "ZERO_POINT_ADJUST");
    EXPECT_EQ(latch->TransientValue, Variant::Integer(1));
    EXPECT_TRUE(m_Model->Announced.empty());

    // Empty counts as 0.
    latch->TransientValue = Variant();
    ChangeTB(TB + "ZERO_POINT_ADJUST");
    EXPECT_EQ(latch->TransientValue, Variant::Integer(2));
}

TEST_F(ManuHandlersTest, OtherTransducerElementsChangeNothing) {
    ChangeTB(TB + "NOMINAL_SIZE");
    ManuTBParameterChanged(2, Get(TB + "ZERO_POINT_ADJUST"), *m_Context); // another block's prefix
    EXPECT_TRUE(m_Model->Announced.empty());
}

TEST_F(ManuHandlersTest, VolumeFlowUnitListFollowsThePhase) {
    const struct {
        const char* changed;
        int16_t phase;
        const char* list;
    } cases[] = {{"MANU/PHASE_OF_FLUID", 1, "1530:Nm3/h"},
                 {"MANU/PHASE_OF_FLUID", 0, "1349:m3/h"},
                 {"VOLUME_FLOW_UNITS", 1, "1530:Nm3/h"},
                 {"VOLUME_FLOW_UNITS", 0, "1349:m3/h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        SetTransient(TB + "MANU/PHASE_OF_FLUID", Variant::Integer(c.phase));
        UpdateManuTBValueLists(Get(TB + c.changed), Params(), false);
        EXPECT_EQ(Get(TB + "VOLUME_FLOW_UNITS")->ValueList, c.list);
    }
    EXPECT_TRUE(m_Model->Announced.empty());
}

struct NominalCase {
    int16_t unit;
    Variant before;
    Variant after;
    const char* list;
};

TEST_F(ManuHandlersTest, NominalSizeFollowsItsUnit) {
    const std::vector<NominalCase> cases{
        {1013, Variant::Single(1.5f), Variant::Integer(40), "15:DN15"},
        {1013, Variant::Double(0.5), Variant::Integer(15), "15:DN15"},
        {1013, Variant::Single(6.0f), Variant::Integer(150), "15:DN15"},
        {1013, Variant::Single(33.0f), Variant::Single(33.0f), "15:DN15"},
        {1019, Variant::Integer(40), Variant::Double(1.5), "0.5:1/2 in"},
        {1019, Variant::Single(15.0f), Variant::Double(0.5), "0.5:1/2 in"},
        {1019, Variant::Integer(100), Variant::Integer(4), "0.5:1/2 in"},
        {1019, Variant::Single(33.0f), Variant::Single(33.0f), "0.5:1/2 in"},
    };
    for (const bool flag : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(platform::com::CStr(c.before) + " unit " + std::to_string(c.unit));
            m_Model->Announced.clear();
            SetTransient(TB + "NOMINAL_SIZE_UNITS", Variant::Integer(c.unit));
            SetTransient(TB + "NOMINAL_SIZE", c.before);
            UpdateManuTBValueLists(Get(TB + "NOMINAL_SIZE_UNITS"), Params(), flag);
            EXPECT_EQ(Get(TB + "NOMINAL_SIZE")->TransientValue, c.after);
            EXPECT_EQ(Get(TB + "NOMINAL_SIZE")->ValueList, c.list);
            // Announced also when nothing matched, never in the language pass.
            EXPECT_EQ(m_Model->Announced.size(), flag ? 0u : 1u);
        }
    }
}

// ---- AI block ------------------------------------------------------------------------------------------

TEST_F(ManuHandlersTest, AIUnitsFollowTheChannel) {
    SetTransient(TB + "MASS_FLOW_UNITS", Variant::Integer(1324));
    const struct {
        Variant channel;
        bool updating;
        bool flag;
        int16_t unit;
        size_t announced;
    } cases[] = {
        {Variant::Integer(277), false, false, 1324, 3},
        {Variant::Integer(273), false, true, 1349, 0},
        {Variant::Integer(277), true, false, 1349, 0},  // the container is updating: nothing
        {Variant::Integer(300), false, false, 1349, 0}, // no transducer value: units stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::com::CStr(c.channel));
        m_Model->Announced.clear();
        SetTransient(AI + "CHANNEL", c.channel);
        if (c.updating) {
            Params().BeginUpdate();
        }
        UpdateAIUnits(Get(AI + "CHANNEL"), Params(), c.flag);
        if (c.updating) {
            Params().EndUpdate();
        }
        for (auto name : {"PV_SCALE/Up_Val", "PV_SCALE/Lo_Val", "SIMULATE/Value"}) {
            EXPECT_EQ(Get(AI + name)->nTransientUnit, c.unit) << name;
        }
        EXPECT_EQ(m_Model->Announced.size(), c.announced);
        if (c.announced == 3) {
            EXPECT_EQ(m_Model->Announced,
                      (std::vector<std::string>{AI + "PV_SCALE/Up_Val", AI + "PV_SCALE/Lo_Val",
                                                AI + "SIMULATE/Value"}));
        }
    }
}

TEST_F(ManuHandlersTest, AIChannelChangeRebuildsTheNavigationCaptions) {
    auto state = std::make_shared<RecordingState>();
    m_Context->DTMState(state);
    ManuAIParameterChanged(1, Get(AI + "CHANNEL"), *m_Context);
    ManuAIParameterChanged(1, Get(AI + "OUT/Value"), *m_Context);
    ManuAIParameterChanged(2, Get(AI + "CHANNEL"), *m_Context);
    EXPECT_EQ(state->Calls, 1);
    // A state object without the capability is skipped.
    m_Context->DTMState(std::make_shared<platform::com::Object>());
    EXPECT_NO_THROW(ManuAIParameterChanged(1, Get(AI + "CHANNEL"), *m_Context));
}

struct FormatCase {
    const char* element;
    Variant decPoint;
    Variant value;
    const char* format;
};

TEST_F(ManuHandlersTest, AIDisplayFormatsFollowTheDecimalPoint) {
    const std::vector<FormatCase> cases{
        {"OUT/Value", Variant::Integer(3), Variant::Double(1.0), "0.000"},
        {"OUT/Value", Variant::Integer(0), Variant::Double(1.0), "0"},
        {"ALARM_HYS", Variant::Integer(-1), Variant::Double(1.0), "0"},
        {"HI_LIM", Variant::Integer(2), Variant::Double(1000000.0), "0.00E+00"},
        {"OUT_SCALE/Lo_Val", Variant::Integer(1), Variant::Double(-1000000.0), "0.0E+00"},
        {"OUT_SCALE/Lo_Val", Variant::Integer(1), Variant::Double(999999.0), "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.format);
        SetTransient(AI + "OUT_SCALE/DecPoint", c.decPoint);
        SetTransient(AI + c.element, c.value);
        UpdateAIUnits(Get(AI + c.element), Params(), false);
        EXPECT_EQ(Get(AI + c.element)->ValueFormat, c.format);
    }
    EXPECT_TRUE(m_Model->Announced.empty());
    // Not one of the formatted values.
    UpdateAIUnits(Get(AI + "PV_SCALE/Up_Val"), Params(), false);
    EXPECT_EQ(Get(AI + "PV_SCALE/Up_Val")->ValueFormat, "");
}

// ---- Totalizer blocks ------------------------------------------------------------------------------------

TEST_F(ManuHandlersTest, TotalizerFormatsAndUnitLists) {
    const struct {
        const char* prefix;
        double value;
        const char* format;
        const char* list;
    } cases[] = {{"FUNC/2/TOT/", 5.0, "0.0000", "1088:kg"},
                 {"FUNC/3/TOT/", 126230400.0, "0.0000E+00", "1034:m3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string p = c.prefix;
        SetTransient(p + "HI_LIM", Variant::Double(c.value));
        UpdateTOTLimitUnits(Get(p + "HI_LIM"), Params(), false);
        EXPECT_EQ(Get(p + "HI_LIM")->ValueFormat, c.format);
        UpdateTOTLimitUnits(Get(p + "UNIT_TOT"), Params(), false);
        EXPECT_EQ(Get(p + "UNIT_TOT")->ValueList, c.list);
    }
    // Without value lists the list is left alone.
    auto unit = Get("FUNC/2/TOT/UNIT_TOT");
    unit->ValueLists = Variant();
    unit->ValueList = "keep";
    UpdateTOTLimitUnits(unit, Params(), true);
    EXPECT_EQ(unit->ValueList, "keep");
    EXPECT_TRUE(m_Model->Announced.empty());
}

} // namespace
