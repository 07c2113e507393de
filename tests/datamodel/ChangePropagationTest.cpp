// Tests of the change propagation: handler dispatch, nesting levels and their termination, the tag mirror,
// record status, whole-data-set passes, unit conversion of dependants and the channel-assignment validation.
#include "datamodel/ChangePropagation.h"

#include "platform/com/ComError.h"
#include "tests/datamodel/ModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using datamodel::clsDataElement;
using datamodel::testing::ModelContext;
using platform::com::ComError;
using platform::com::Variant;
using Log = std::vector<std::string>;

// What the views heard, without the data-set state that every outermost change may update.
Log Announced(const ModelContext& m) {
    Log names;
    for (const auto& name : m.view->Changed) {
        if (name != "~/DataStatus") {
            names.push_back(name);
        }
    }
    return names;
}

struct DispatchCase {
    const char* element;
    Log tables;
    Log slave;
};

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTest, HandlersByBlockTypeInOrder) {
    const DispatchCase& c = GetParam();
    ModelContext m;
    m.Build();
    m.context->Parameters().NotifyDataChanged(m.Element(c.element));
    EXPECT_EQ(m.tables->Log, c.tables);
    EXPECT_EQ(m.slave->Log, c.slave);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    ::testing::Values(
        DispatchCase{"DEVICE_DIR/Comp_List_Dir_Entries/Number_FB",
                     {"DD:DEVICE_DIR/Comp_List_Dir_Entries/Number_FB:0"},
                     {}},
        DispatchCase{"PHYS/ST_REV", {"PB:PHYS/ST_REV:0", "ManuPB:PHYS/ST_REV:1", "DepPB:PHYS/ST_REV:0"}, {}},
        DispatchCase{"TRANS/1/FlowVarAr/VOLUME_FLOW",
                     {"TB:TRANS/1/FlowVarAr/VOLUME_FLOW:1", "ManuTB:TRANS/1/FlowVarAr/VOLUME_FLOW:1",
                      "DepTB:TRANS/1/FlowVarAr/VOLUME_FLOW:0"},
                     {}},
        DispatchCase{"FUNC/1/AI/CHANNEL",
                     {"AI:FUNC/1/AI/CHANNEL:1", "ManuAI:FUNC/1/AI/CHANNEL:1", "DepAIUnit:FUNC/1/AI/CHANNEL:0",
                      "DepAI:FUNC/1/AI/CHANNEL:0"},
                     {}},
        DispatchCase{"FUNC/3/TOT/ST_REV",
                     {"TOT:FUNC/3/TOT/ST_REV:3", "ManuTOT:FUNC/3/TOT/ST_REV:3", "DepTOT:FUNC/3/TOT/ST_REV:0"},
                     {}},
        DispatchCase{"VersionNr", {}, {"VersionNr:1"}},
        DispatchCase{"SlaveBusParamSet_FB2", {}, {"SlaveBusParamSet_FB2:1"}}));

TEST(Propagation, BlockNumberIsReadAfreshForTheSecondHandler) {
    ModelContext m;
    m.Build();
    m.tables->Hook = [](const std::string& handler, const datamodel::DataElementPtr& e, int32_t) {
        if (handler == "TB") {
            e->BlockNumber = 7;
        }
    };
    m.context->Parameters().NotifyDataChanged(m.Element("TRANS/1/FlowVarAr/VOLUME_FLOW"));
    EXPECT_EQ(m.tables->Log[1], "ManuTB:TRANS/1/FlowVarAr/VOLUME_FLOW:7");
}

// ---- Nesting levels and termination -------------------------------------------------------------------

TEST(Propagation, AnnouncementsFromHandlersArriveDeeperAndHandlersThatAnnounceEachOtherEnd) {
    ModelContext m;
    m.Build();
    auto& parameters = m.context->Parameters();
    Variant statusDuringInner = Variant::String("not seen");
    int32_t depthDuringInner = 0;
    m.tables->Hook = [&](const std::string& handler, const datamodel::DataElementPtr& e, int32_t level) {
        if (handler != "ManuPB") {
            return;
        }
        if (e->Name == "PHYS/ST_REV") {
            parameters.NotifyDataChanged(m.Element("PHYS/WRITE_LOCKING"));
        } else if (e->Name == "PHYS/WRITE_LOCKING" && level == 2) {
            depthDuringInner = m.model->NestingDepth();
            statusDuringInner = m.Element("~/DataStatus")->TransientValue;
            parameters.NotifyDataChanged(m.Element("PHYS/ST_REV")); // bounces: views only
        }
    };
    m.Element("~/DataStatus")->TransientValue = Variant();
    parameters.NotifyDataChanged(m.Element("PHYS/ST_REV"));
    EXPECT_EQ(std::count(m.tables->Log.begin(), m.tables->Log.end(), "ManuPB:PHYS/ST_REV:1"), 1);
    EXPECT_EQ(std::count(m.tables->Log.begin(), m.tables->Log.end(), "ManuPB:PHYS/WRITE_LOCKING:2"), 1);
    EXPECT_EQ(std::count(m.view->Changed.begin(), m.view->Changed.end(), "PHYS/ST_REV"), 2);
    EXPECT_EQ(depthDuringInner, 2);
    // Only the outermost call evaluates the data-set state.
    EXPECT_TRUE(statusDuringInner.IsEmpty());
    EXPECT_FALSE(m.Element("~/DataStatus")->TransientValue.IsEmpty());
    EXPECT_EQ(m.model->NestingDepth(), 0);
}

TEST(Propagation, SlaveSetHandlersThatAnnounceEachOtherTerminate) {
    ModelContext m;
    m.Build();
    m.slave->Hook = [&](const std::shared_ptr<clsDataElement>& e, platform::runtime::Parameters& p, int32_t) {
        if (e->Name == "~/BusMasterConfigurationPart") {
            p.NotifyDataChanged(m.Element("SlaveBusParamSet_WholeString"));
        } else if (e->Name == "SlaveBusParamSet_WholeString") {
            p.NotifyDataChanged(m.Element("~/BusMasterConfigurationPart"));
        }
    };
    m.context->Parameters().NotifyDataChanged(m.Element("~/BusMasterConfigurationPart"));
    EXPECT_EQ(m.slave->Log, (Log{"~/BusMasterConfigurationPart:1", "SlaveBusParamSet_WholeString:2"}));
}

TEST(Propagation, FailureIsRaisedAgainWithDepthRestoredAndNoEvaluation) {
    ModelContext m;
    m.Build();
    m.tables->Hook = [](const std::string& handler, const datamodel::DataElementPtr&, int32_t) {
        if (handler == "PB") {
            throw ComError(1234, "handler failed", "Fixture");
        }
    };
    m.Element("~/DataStatus")->TransientValue = Variant();
    try {
        m.context->Parameters().NotifyDataChanged(m.Element("PHYS/ST_REV"));
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 1234);
        EXPECT_EQ(e.Source(), "Fixture");
    }
    EXPECT_EQ(m.model->NestingDepth(), 0);
    EXPECT_TRUE(m.Element("~/DataStatus")->TransientValue.IsEmpty());
}

TEST(DataSetChanged, VisitsNonCommandsAtLevelOneAndTheirAnnouncementsAtLevelTwo) {
    ModelContext m;
    m.Build();
    bool processing = false;
    m.tables->Hook = [&](const std::string& handler, const datamodel::DataElementPtr& e, int32_t) {
        processing = processing || m.model->ProcessingCompleteValidation();
        if (handler == "ManuPB" && e->Name == "PHYS/ST_REV") {
            m.context->Parameters().NotifyDataChanged(m.Element("PHYS/WRITE_LOCKING"));
        }
    };
    m.context->Parameters().NotifyDataSetChanged();
    const Log& log = m.tables->Log;
    EXPECT_NE(std::find(log.begin(), log.end(), "ManuPB:PHYS/WRITE_LOCKING:2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "ManuPB:PHYS/WRITE_LOCKING:1"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "PB:PHYS/FACTORY_RESET:0"), log.end()); // device command
    EXPECT_TRUE(processing);
    EXPECT_FALSE(m.model->ProcessingCompleteValidation());
    EXPECT_EQ(m.model->NestingDepth(), 0);
}

TEST(DataSetChanged, FailureClearsTheProcessingFlag) {
    ModelContext m;
    m.Build();
    m.tables->Hook = [](const std::string&, const datamodel::DataElementPtr&, int32_t) { throw ComError(7); };
    EXPECT_THROW(m.model->IPrivateDataModel_DataSetChanged(*m.context), ComError);
    EXPECT_FALSE(m.model->ProcessingCompleteValidation());
    EXPECT_EQ(m.model->NestingDepth(), 0);
}

// ---- Tag mirror ---------------------------------------------------------------------------------------

struct MirrorCase {
    const char* label;
    const char* source;
    const char* target;
    bool updating;
    bool nested; // announced from inside another element's handling
    bool copied;
};

class TagMirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(TagMirrorTest, CopiesOnlyDirectChangesAndNeverBack) {
    const MirrorCase& c = GetParam();
    ModelContext m;
    m.Build();
    auto& parameters = m.context->Parameters();
    auto source = m.Element(c.source);
    source->DeviceValue = Variant::String("dev");
    source->TransientValue = Variant::String("NEWTAG");
    source->PersistentValue = Variant::String("stored");
    if (c.updating) {
        parameters.BeginUpdate();
    }
    if (c.nested) {
        m.tables->Hook = [&](const std::string& handler, const datamodel::DataElementPtr& e, int32_t) {
            if (handler == "PB" && e->Name == "PHYS/ST_REV") {
                parameters.NotifyDataChanged(source);
            }
        };
        parameters.NotifyDataChanged(m.Element("PHYS/ST_REV"));
    } else {
        parameters.NotifyDataChanged(source);
    }
    auto target = m.Element(c.target);
    if (c.copied) {
        EXPECT_EQ(target->DeviceValue, Variant::String("dev"));
        EXPECT_EQ(target->TransientValue, Variant::String("NEWTAG"));
        EXPECT_EQ(target->PersistentValue, Variant::String("stored"));
        EXPECT_NE(std::find(m.view->Changed.begin(), m.view->Changed.end(), c.target), m.view->Changed.end());
    } else {
        EXPECT_NE(target->TransientValue, Variant::String("NEWTAG"));
    }
    // The copy's own level-2 propagation copies nothing back.
    EXPECT_EQ(source->DeviceValue, Variant::String("dev"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagMirrorTest,
    ::testing::Values(MirrorCase{"tag_direct", "~/Tag", "PHYS/TAG_DESC", false, false, true},
                      MirrorCase{"tag_updating", "~/Tag", "PHYS/TAG_DESC", true, false, false},
                      MirrorCase{"tag_nested", "~/Tag", "PHYS/TAG_DESC", false, true, false},
                      MirrorCase{"desc_direct", "PHYS/TAG_DESC", "~/Tag", false, false, true},
                      MirrorCase{"desc_updating", "PHYS/TAG_DESC", "~/Tag", true, false, true},
                      MirrorCase{"desc_nested", "PHYS/TAG_DESC", "~/Tag", false, true, false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Record status ------------------------------------------------------------------------------------

TEST(RecordStatus, MembersTakeTheNodesCommunicationErrorAndOnlyChangedOnesAreAnnounced) {
    ModelContext m;
    m.Build();
    auto node = m.Element("PHYS/MODE_BLK/");
    m.Element("PHYS/MODE_BLK/Target")->StatusFlags(0x50001); // upload and download: keeps its own
    m.Element("PHYS/MODE_BLK/Actual")->StatusFlags(0x10005);
    m.Element("PHYS/MODE_BLK/Normal")->StatusFlags(0x30000); // already equal: not announced
    node->StatusFlags(0x30000);
    m.context->Parameters().NotifyDataChanged(node);
    EXPECT_EQ(m.Element("PHYS/MODE_BLK/Target")->StatusFlags(), 0x50001);
    EXPECT_EQ(m.Element("PHYS/MODE_BLK/Actual")->StatusFlags(), 0x30005);
    EXPECT_EQ(m.Element("PHYS/MODE_BLK/Normal")->StatusFlags(), 0x30000);
    EXPECT_EQ(Announced(m), (Log{"PHYS/MODE_BLK/Actual", "PHYS/MODE_BLK/"}));
}

// ---- ConvertElementToUnit -----------------------------------------------------------------------------

struct ConvertCase {
    const char* label;
    Variant value;
    int16_t unit;
    Variant newUnit;
    bool wholeDataSet;
    Variant expectedValue;
    int16_t expectedUnit;
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, ValueAndUnitOfEachKind) {
    const ConvertCase& c = GetParam();
    ModelContext m;
    m.Build();
    clsDataElement element;
    clsDataElement unitElement;
    element.DeviceValue = element.TransientValue = element.PersistentValue = c.value;
    element.nDeviceUnit = element.nTransientUnit = element.nPersistentUnit = c.unit;
    unitElement.DeviceValue = unitElement.TransientValue = unitElement.PersistentValue = c.newUnit;
    if (c.wholeDataSet) {
        m.tables->Hook = [&](const std::string& handler, const datamodel::DataElementPtr&, int32_t) {
            if (handler == "DD") {
                datamodel::ConvertElementToUnit(*m.model, element, unitElement);
            }
        };
        m.context->Parameters().NotifyDataSetChanged();
    } else {
        datamodel::ConvertElementToUnit(*m.model, element, unitElement);
    }
    for (const Variant* v : {&element.DeviceValue, &element.TransientValue, &element.PersistentValue}) {
        if (c.expectedValue.Type() == platform::com::VarType::Single &&
            std::isnan(c.expectedValue.AsSingle())) {
            EXPECT_TRUE(std::isnan(v->AsSingle()));
        } else {
            EXPECT_EQ(*v, c.expectedValue) << c.label;
        }
    }
    EXPECT_EQ(element.nDeviceUnit, c.expectedUnit);
    EXPECT_EQ(element.nTransientUnit, c.expectedUnit);
    EXPECT_EQ(element.nPersistentUnit, c.expectedUnit);
}

const float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, ConvertTest,
                         ::testing::Values(
                             // m3/s (1347) -> m3/h (1349): factor 3600
                             ConvertCase{"converts", Variant::Single(1.5f), 1347, Variant::Integer(1349),
                                         false, Variant::Single(5400.0f), 1349},
                             ConvertCase{"single_through_text", Variant::Single(1.1f), 1347,
                                         Variant::Integer(1349), false, Variant::Single(3960.0f), 1349},
                             ConvertCase{"integer_becomes_single", Variant::Integer(2), 1347,
                                         Variant::Long(1349), false, Variant::Single(7200.0f), 1349},
                             ConvertCase{"equal_unit_untouched", Variant::Integer(2), 1349,
                                         Variant::Integer(1349), false, Variant::Integer(2), 1349},
                             ConvertCase{"to_unknown_keeps_number", Variant::Single(1.5f), 1322,
                                         Variant::Integer(1998), false, Variant::Single(1.5f), 1998},
                             ConvertCase{"from_unknown_keeps_number", Variant::Single(1.5f), 1998,
                                         Variant::Integer(1322), false, Variant::Single(1.5f), 1322},
                             ConvertCase{"empty_value", Variant(), 1347, Variant::Integer(1349), false,
                                         Variant(), 1349},
                             ConvertCase{"text_value", Variant::String("abc"), 1347, Variant::Integer(1349),
                                         false, Variant::String("abc"), 1349},
                             ConvertCase{"nan_value", Variant::Single(NaN), 1347, Variant::Integer(1349),
                                         false, Variant::Single(NaN), 1349},
                             ConvertCase{"empty_unit_gives_code_0", Variant::Single(1.5f), 1347, Variant(),
                                         false, Variant::Single(1.5f), 0},
                             ConvertCase{"whole_data_set_keeps_number", Variant::Single(1.5f), 1347,
                                         Variant::Integer(1349), true, Variant::Single(1.5f), 1349}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Convert, ResultBeyondSingleRangeOverflowsLeavingEachKindConsistent) {
    ModelContext m;
    m.Build();
    clsDataElement element;
    clsDataElement unitElement;
    element.DeviceValue = Variant::Single(1.0f);
    element.TransientValue = Variant::Single(3.0e38f);
    element.nDeviceUnit = element.nTransientUnit = element.nPersistentUnit = 1347;
    unitElement.DeviceValue = unitElement.TransientValue = unitElement.PersistentValue =
        Variant::Integer(1349);
    try {
        datamodel::ConvertElementToUnit(*m.model, element, unitElement);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    EXPECT_EQ(element.DeviceValue, Variant::Single(3600.0f));
    EXPECT_EQ(element.nDeviceUnit, 1349);
    EXPECT_EQ(element.TransientValue, Variant::Single(3.0e38f));
    EXPECT_EQ(element.nTransientUnit, 1347);
}

// ---- ValidateChannelAssignment ------------------------------------------------------------------------

struct ValidateCase {
    const char* label;
    const char* ini;
    bool anyProtected;
    bool validated;
    bool locked;
};

class ValidateChannelTest : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateChannelTest, LocksModuleChoicesWhileAChannelIsProtected) {
    const ValidateCase& c = GetParam();
    ModelContext m(c.ini);
    m.Build();
    auto& channels = m.context->Parameters().Channels();
    if (c.anyProtected) {
        dynamic_cast<datamodel::testing::FixtureChannel&>(*channels.Item(4))
            .ProfibusChannelParameter()
            ->Protected = true;
    }
    m.Element("SlaveBusParamSet_FB2")->SetStatusFlag(1);
    datamodel::ValidateChannelAssignment(nullptr, *m.context);
    if (!c.validated) {
        EXPECT_TRUE(m.view->Changed.empty());
        EXPECT_EQ(m.Element("SlaveBusParamSet_FB2")->StatusFlags() & 1, 1);
        return;
    }
    EXPECT_EQ(Announced(m), (Log{"SlaveBusParamSet_FB1", "SlaveBusParamSet_FB2", "SlaveBusParamSet_FB3"}));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ((m.Element("SlaveBusParamSet_FB" + std::to_string(i))->StatusFlags() & 1) != 0, c.locked);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateChannelTest,
    ::testing::Values(
        ValidateCase{"missing_key", "[ChannelAssignment]\n", false, false, false},
        ValidateCase{"lower_case_true", "[ChannelAssignment]\nValidateChannel=true\n", true, false, false},
        ValidateCase{"none_protected", "[ChannelAssignment]\nValidateChannel=True\n", false, true, false},
        ValidateCase{"one_protected", "[ChannelAssignment]\nValidateChannel=True\n", true, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
