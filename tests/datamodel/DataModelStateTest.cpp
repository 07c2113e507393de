// Tests of the data model's interface: data-set state transitions, the language switch and its failures, and
// the identity texts.
#include "datamodel/clsDataModel.h"

#include "platform/com/ComError.h"
#include "platform/os/VersionInfo.h"
#include "tests/datamodel/ModelFixture.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using datamodel::clsDataElement;
using datamodel::testing::ModelContext;
using platform::com::Variant;

// Every value as the project stored it.
void Save(ModelContext& m) {
    for (const auto& item : m.context->Parameters()) {
        auto e = std::dynamic_pointer_cast<clsDataElement>(item);
        e->PersistentValue = e->TransientValue;
        e->nPersistentUnit = e->nTransientUnit;
    }
}

// Every value as a complete upload read it; nothing stored.
void Upload(ModelContext& m) {
    for (const auto& item : m.context->Parameters()) {
        auto e = std::dynamic_pointer_cast<clsDataElement>(item);
        e->DeviceValue = e->TransientValue;
        e->nDeviceUnit = e->nTransientUnit;
        e->PersistentValue = Variant();
    }
}

struct Step {
    const char* label;
    std::function<void(ModelContext&)> action;
    int expectedStatus;
    int32_t expectedSetState;
};

TEST(DataSetState, TransitionsOfTheDataStatusAndTheContainerState) {
    ModelContext m;
    m.Build();
    auto flow = [&m] { return m.Element("TRANS/1/FlowVarAr/VOLUME_FLOW"); };
    const Step steps[] = {
        {"new instance is mixed", [](ModelContext&) {}, 3, 1},
        {"saved", Save, 0, 1},
        {"edited", [&](ModelContext&) { flow()->TransientValue = Variant::Single(2.5f); }, 2, 1},
        {"edited back", [&](ModelContext&) { flow()->TransientValue = Variant::Single(1.5f); }, 0, 1},
        {"uploaded", Upload, 1, 1},
        {"edited after upload", [&](ModelContext&) { flow()->TransientValue = Variant::Single(9.0f); }, 2, 1},
        {"edited back to device", [&](ModelContext&) { flow()->TransientValue = Variant::Single(1.5f); }, 1,
         1},
        {"input error only flags the container", [&](ModelContext&) { flow()->StatusFlags(0x2000); }, 1, 2},
        {"runtime flag 8 as well", [&](ModelContext&) { flow()->StatusFlags(0x8); }, 1, 2},
    };
    for (const Step& step : steps) {
        step.action(m);
        m.model->EvaluateDataSetState(*m.context);
        EXPECT_EQ(m.Element("~/DataStatus")->TransientValue,
                  Variant::Byte(static_cast<uint8_t>(step.expectedStatus)))
            << step.label;
        EXPECT_EQ(m.context->Parameters().DataSetState(), step.expectedSetState) << step.label;
    }
}

TEST(DataSetState, DataStatusIsAnnouncedToTheViewsOnlyWhenItChanges) {
    ModelContext m;
    m.Build();
    Save(m);
    m.Element("~/DataStatus")->TransientValue = Variant();
    m.model->EvaluateDataSetState(*m.context); // Empty -> 0 is a change
    m.model->EvaluateDataSetState(*m.context);
    EXPECT_EQ(m.view->Changed, std::vector<std::string>{"~/DataStatus"});
    EXPECT_EQ(m.Element("~/DataStatus")->TransientValue, Variant::Byte(0));
}

TEST(DataSetState, NeedsTheStatusElementAndTheWriteLocking) {
    platform::runtime::DTMContext context;
    datamodel::clsDataModel model;
    EXPECT_THROW(model.EvaluateDataSetState(context), platform::com::ComError);
}

// ---- SetLanguage --------------------------------------------------------------------------------------

struct LanguageFixture : ::testing::Test {
    LanguageFixture() {
        m.context->MessageBoxService(boxes);
        m.Build(); // the runtime's InitNew switches to the GUI manager's 1033
    }
    std::string Label(const char* path) { return m.Element(path)->Label; }
    ModelContext m;
    std::shared_ptr<platform::runtime::testing::ScriptedMessageBoxService> boxes =
        std::make_shared<platform::runtime::testing::ScriptedMessageBoxService>();
};

TEST_F(LanguageFixture, FirstSwitchLoadsTextsUnitsAndRebuildsDependenciesWithoutAnnouncing) {
    EXPECT_EQ(m.model->LanguageId(), 9);
    EXPECT_EQ(Label("PHYS/TAG_DESC"), "Tag description");
    EXPECT_EQ(m.model->PROFIBUSProfil3Units().PROFIBUSProfil3UnitString(1349), "m3/h (en)");
    m.context->Parameters().CreateModel(); // a new build forgets the language
    EXPECT_EQ(m.model->LanguageId(), 0);
    m.model->IPrivateDataModel_SetLanguage(*m.context, 1033);
    const auto& log = m.tables->Log;
    EXPECT_NE(std::find(log.begin(), log.end(), "DepPB:PHYS/ST_REV:1"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "DepPB:PHYS/FACTORY_RESET:1"), log.end()); // device command
    EXPECT_TRUE(m.view->Changed.empty());
}

TEST_F(LanguageFixture, SamePrimaryLanguageSwitchesOnce) {
    m.model->IPrivateDataModel_SetLanguage(*m.context, 1031);
    EXPECT_EQ(m.model->LanguageId(), 7);
    EXPECT_EQ(Label("PHYS/TAG_DESC"), "Messstellenbezeichnung");
    EXPECT_EQ(m.model->PROFIBUSProfil3Units().PROFIBUSProfil3UnitString(1349), "m3/h (de)");
    m.Element("PHYS/TAG_DESC")->Label = "untouched";
    m.model->IPrivateDataModel_SetLanguage(*m.context, 2055);
    EXPECT_EQ(Label("PHYS/TAG_DESC"), "untouched");
    EXPECT_TRUE(boxes->Messages.empty());
}

struct FailureCase {
    const char* label;
    int32_t languageId;
    const char* tagLabel;     // "~/Tag" after the attempt
    const char* tagDescLabel; // "PHYS/TAG_DESC" after the attempt
};

class LanguageFailureTest : public LanguageFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LanguageFailureTest, FailedSwitchShowsMessageKeepsTheLanguageAndIsTriedAgain) {
    const FailureCase& c = GetParam();
    m.model->IPrivateDataModel_SetLanguage(*m.context, c.languageId);
    ASSERT_EQ(boxes->Messages.size(), 1u);
    EXPECT_EQ(boxes->Messages[0], "Error setting LanguageId " + std::to_string(c.languageId));
    EXPECT_EQ(m.model->LanguageId(), 9);
    EXPECT_EQ(Label("~/Tag"), c.tagLabel);
    EXPECT_EQ(Label("PHYS/TAG_DESC"), c.tagDescLabel);
    EXPECT_EQ(Label("TRANS/1/FlowVarAr/VOLUME_FLOW"), "Volume flow"); // after the failing element
    m.model->IPrivateDataModel_SetLanguage(*m.context, c.languageId);
    EXPECT_EQ(boxes->Messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageFailureTest,
                         ::testing::Values(FailureCase{"no_dictionary_file", 3082, "Tag", "Tag description"},
                                           FailureCase{"unit_without_text", 1036, "Tag", "Tag description"},
                                           FailureCase{"entry_without_help", 1040, "Etichetta",
                                                       "Descrizione"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Identity -----------------------------------------------------------------------------------------

TEST(Identity, VersionTextsAndDate) {
    datamodel::clsDataModel model;
    EXPECT_EQ(model.IPrivateDataModel_DTMVersion(), platform::os::ComponentVersionText());
    const Variant date = model.IPrivateDataModel_DTMDate();
    EXPECT_EQ(date.Type(), platform::com::VarType::Date);
    EXPECT_THROW(model.PROFIBUSProfil3Units(), platform::com::ComError);
}

} // namespace
