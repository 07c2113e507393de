// Tests of the shared services: trace lines and their switches, the INI reader, NUL lists, bit texts, the
// factory-reset command, and the project text helpers.
#include "datamodel/BitListHelpers.h"
#include "datamodel/DeviceCommands.h"
#include "datamodel/IniHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/TraceHelpers.h"

#include "platform/com/ComError.h"
#include "platform/os/DateTime.h"
#include "platform/runtime/TransGrp.h"
#include "tests/datamodel/ModelFixture.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using datamodel::clsDataElement;
using datamodel::testing::ModelContext;
using datamodel::testing::TempInstall;
using platform::com::Variant;
using namespace datamodel;

class FixedClock : public platform::os::Clock {
public:
    platform::os::LocalDateTime Now() const override { return {2026, 12, 21, 14, 3, 5, 0}; }
};

// Traces go below the process's installation folder; each test gets its own folder and fresh switches.
class TraceTest : public ::testing::Test {
protected:
    void Use(const std::string& ini) {
        m_Install = std::make_unique<TempInstall>(ini);
        platform::os::SetInstallFolder(m_Install->Folder());
        ResetTraceSwitches();
    }
    void SetUp() override {
        platform::os::SetClock(&m_Clock);
        DTMTypeName("Tarvo");
    }
    void TearDown() override {
        platform::os::SetClock(nullptr);
        platform::os::SetInstallFolder({});
        ResetTraceSwitches();
        DTMTypeName("");
    }
    std::string Read(const char* file) {
        std::string text;
        platform::os::ReadTextFile(m_Install->Path(file), text);
        return text;
    }
    FixedClock m_Clock;
    std::unique_ptr<TempInstall> m_Install;
};

TEST_F(TraceTest, LineFormatByTagAndSystemTag) {
    Use("[TimeCritical]\nTrace=ExternalFile\n");
    struct Case {
        const char* label;
        bool context;
        bool ready;
        Variant tag;
        const char* systemTag;
        const char* fields;
    };
    const Case cases[] = {
        {"no_context", false, false, Variant(), "", "TAG N.A.: SYST. N.A.: "},
        {"not_ready", true, false, Variant("ABC"), "SYS", "TAG N.A.: SYS: "},
        {"short_tag", true, true, Variant("ABC"), "SYS", "ABC     : SYS: "},
        {"long_tag", true, true, Variant("ABCDEFGHI"), "", "ABCDEFGHI: EMPTY SYSTAG: "},
        {"empty_tag", true, true, Variant(), "S", "EMPTYTAG: S: "},
        {"blank_tag_is_not_empty", true, true, Variant(std::string(32, ' ')), "S",
         "                                : S: "},
    };
    for (const Case& c : cases) {
        ModelContext m;
        m.Build();
        m.context->SystemTag = c.systemTag;
        m.Element("~/Tag")->TransientValue = c.tag;
        m.context->Parameters().IsReady(c.ready);
        EXPECT_EQ(BuildTraceLine("obj-Proc", "text", c.context ? m.context.get() : nullptr),
                  std::string("2026-12-21 14:03:05 Tarvo: ") + c.fields + "obj-Proc: text")
            << c.label;
    }
    TraceLine("obj-Proc", "", nullptr);
    EXPECT_EQ(Read("TraceInfoFile.txt"), "2026-12-21 14:03:05 Tarvo: TAG N.A.: SYST. N.A.: obj-Proc: \r\n");
}

TEST_F(TraceTest, SwitchesAreExactAndCachedSeparatelyWhenNotEmpty) {
    Use("[TimeCritical]\nTrace=externalfile\n[ChannelAssignment]\nTrace=ExternalFile\n");
    TraceLine("p", "t", nullptr);
    ChannelTraceLine("p", "t", nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_Install->Path("TraceInfoFile.txt")));
    EXPECT_NE(Read("ChannelTraceFile.txt").find("p: t\r\n"), std::string::npos);
    // A cached non-empty value stays for the process, even after the file changes.
    platform::os::WriteTextFile(m_Install->Path("Resources/DTM.ini"), "[TimeCritical]\nTrace=ExternalFile\n");
    TraceLine("p", "t", nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_Install->Path("TraceInfoFile.txt")));
}

TEST_F(TraceTest, MissingKeyIsReadAgainAndFileErrorsAreSwallowed) {
    Use("");
    TraceLine("p", "t", nullptr);
    platform::os::WriteTextFile(m_Install->Path("Resources/DTM.ini"), "[TimeCritical]\nTrace=ExternalFile\n");
    TraceLine("p", "t", nullptr);
    EXPECT_NE(Read("TraceInfoFile.txt").find("p: t"), std::string::npos);
    std::filesystem::create_directories(m_Install->Path("ChannelTraceFile.txt")); // cannot be appended to
    EXPECT_FALSE(AppendChannelTraceFile("x"));
    EXPECT_NO_THROW(ChannelTraceLine("p", "t", nullptr));
}

// ---- INI ----------------------------------------------------------------------------------------------

TEST(ReadIniString, ValuesNameListsAndMissingParts) {
    TempInstall install("[Advanced]\nDTMFeatures=KavrinMosuth\nLong=" + std::string(300, 'v') +
                        "\n[TimeCritical]\nTrace=ExternalFile\n");
    const std::string ini = install.Path("Resources/DTM.ini");
    EXPECT_EQ(ReadIniString(ini, "Advanced", "DTMFeatures"), "KavrinMosuth");
    EXPECT_EQ(ReadIniString(ini, "Advanced", "Long"), std::string(300, 'v'));
    EXPECT_EQ(ReadIniString(ini, "Advanced", "Missing"), "");
    EXPECT_EQ(ReadIniString(ini, "Nothing", "Trace"), "");
    EXPECT_EQ(ReadIniString(install.Path("none.ini"), "Advanced", "DTMFeatures"), "");
    EXPECT_EQ(ReadIniString(ini, std::nullopt, std::nullopt), std::string("Advanced\0TimeCritical\0\0", 23));
    EXPECT_EQ(ReadIniString(ini, "Advanced", std::nullopt), std::string("DTMFeatures\0Long\0\0", 18));
    std::vector<std::string> items;
    SplitAtNul(ReadIniString(ini, std::nullopt, std::nullopt), items);
    EXPECT_EQ(items, (std::vector<std::string>{"Advanced", "TimeCritical"}));
}

TEST(SplitAtNul, Cases) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {std::string("a\0b\0\0", 5), {"a", "b"}},
        {std::string("a\0b\0", 4), {"a", "b"}},
        {"", {""}},
        {std::string("\0a\0", 3), {""}},
        {"noNul", {""}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> items{"stale"};
        SplitAtNul(text, items);
        EXPECT_EQ(items, expected);
    }
}

// ---- Bit texts ----------------------------------------------------------------------------------------

TEST(VariantToText, Cases) {
    const std::pair<Variant, std::string> cases[] = {
        {Variant::Byte(5), "1|0|1|0|0|0|0|0"},
        {Variant::ByteArray({1, 128}), "1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|1"},
        {Variant::Integer(-1), "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
        {Variant::Double(4294967295.0), "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
        {Variant::Double(2.5), "0|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0"},
        {Variant(), ""},
        {Variant::String("5"), ""},
        {Variant::Single(1.0f), ""},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(VariantToText(value), expected);
    }
    EXPECT_THROW(VariantToText(Variant::Double(1e10)), platform::com::ComError);
}

TEST(BitsToEnumTextList, SetBitsWithTextsAndBitEncodingRestored) {
    clsDataElement e;
    e.ValueList = "0:zero|1:|2:two|9:nine";
    e.bBitEncoding = true;
    EXPECT_EQ(BitsToEnumTextList(Variant::ByteArray({0x07, 0x02}), e), "0:zero|2:two|9:nine");
    EXPECT_TRUE(e.bBitEncoding);
    EXPECT_EQ(BitsToEnumTextList(Variant::Byte(0), e), "");
}

// ---- ExecuteFactoryResetCommand -----------------------------------------------------------------------

class RecordingGroup : public platform::runtime::TransGrp {
public:
    std::vector<std::string> Calls;
    int32_t busy = 0, open = 0, start = 0;
    void Init(platform::runtime::DTMContext&) override {}
    int32_t OpenConnection() override {
        Calls.push_back("Open");
        return open;
    }
    int32_t Busy() override {
        Calls.push_back("Busy");
        return busy;
    }
    void AddRequest(const platform::runtime::ElementPtr& e, bool bWrite) override {
        Calls.push_back((bWrite ? "W:" : "R:") + e->IPrivateDataElement_Name());
    }
    int32_t Start(const std::shared_ptr<platform::runtime::IPrivateProcess>&, bool a, bool b) override {
        Calls.push_back(std::string("Start:") + (a ? "1" : "0") + (b ? "1" : "0"));
        return start;
    }
    bool IsOwnInvokeId(const std::string&) override { return false; }
    std::string InvokeId() override { return {}; }
    int32_t Close() override {
        Calls.push_back("Close");
        return 0;
    }
    void Exit() override {}
};

struct ResetCase {
    const char* label;
    int32_t answer, busy, open, start;
    std::vector<std::string> calls;
    bool errorShown;
};

class FactoryResetTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(FactoryResetTest, ConfirmationAndCallSequence) {
    const ResetCase& c = GetParam();
    ModelContext m;
    auto boxes = std::make_shared<platform::runtime::testing::ScriptedMessageBoxService>();
    m.context->MessageBoxService(boxes);
    m.Build();
    m.Element("PHYS/FACTORY_RESET")->TransientValue = Variant::Integer(2506);
    RecordingGroup group;
    group.busy = c.busy;
    group.open = c.open;
    group.start = c.start;
    boxes->QueueAnswer(c.answer);
    ExecuteFactoryResetCommand(nullptr, *m.context, group);
    ASSERT_GE(boxes->Boxes.size(), 1u);
    EXPECT_EQ(boxes->Boxes[0].prompt, "Execute 'Warm start'?");
    EXPECT_EQ(boxes->Boxes[0].buttons, 292);
    EXPECT_EQ(group.Calls, c.calls);
    EXPECT_EQ(boxes->Boxes.size(), c.errorShown ? 2u : 1u);
    if (c.errorShown) {
        EXPECT_EQ(boxes->Boxes[1].prompt, "Writing failed.");
        EXPECT_EQ(boxes->Boxes[1].buttons, 0);
    }
}

const std::vector<std::string> FullSequence{
    "Busy", "Open", "W:PHYS/FACTORY_RESET", "R:PHYS/DIAGNOSIS", "R:PHYS/DIAGNOSIS_EXTENSION", "Start:11"};

INSTANTIATE_TEST_SUITE_P(
    Cases, FactoryResetTest,
    ::testing::Values(ResetCase{"answered_no", 7, 0, 0, 0, {}, false},
                      ResetCase{"busy", 6, 1, 0, 0, {"Busy"}, false},
                      ResetCase{"started", 6, 0, 0, 0, FullSequence, false},
                      // The first command of a session: started, its requests wait for the connection.
                      ResetCase{"started_while_connecting", 6, 0, 0, 6, FullSequence, false},
                      ResetCase{"start_failed",
                                6,
                                0,
                                0,
                                3,
                                {"Busy", "Open", "W:PHYS/FACTORY_RESET", "R:PHYS/DIAGNOSIS",
                                 "R:PHYS/DIAGNOSIS_EXTENSION", "Start:11", "Close"},
                                true},
                      // The group answers non-zero for a start without connection, so the user hears of it.
                      ResetCase{"open_failed", 6, 0, 1, 4, {"Busy", "Open", "Start:11", "Close"}, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Project helpers ----------------------------------------------------------------------------------

TEST(ProjectHelpers, InvokeIdsGuidsAndIdentNumber) {
    EXPECT_TRUE(IsSameInvokeId("abc-1", "ABC-1"));
    EXPECT_FALSE(IsSameInvokeId("", ""));
    EXPECT_FALSE(IsSameInvokeId("a", "b"));
    EXPECT_EQ(NewGuidString(Variant(true)).size(), 38u);
    EXPECT_EQ(NewGuidString(Variant(false)).size(), 36u);

    const std::string set(DefaultSlaveBusParamSet);
    struct Case {
        Variant selector;
        const char* ident;
    };
    const Case cases[] = {{Variant::Integer(0), "9740"},
                          {Variant(), "9740"},
                          {Variant::Integer(1), "B7D2"},
                          {Variant::String("x"), "B7D2"}};
    for (const Case& c : cases) {
        clsDataElement selector, whole;
        selector.TransientValue = c.selector;
        whole.TransientValue = Variant(set);
        UpdateIdentNumber(selector, whole);
        EXPECT_EQ(whole.TransientValue.AsString(), set.substr(0, 44) + c.ident + set.substr(48));
    }
    clsDataElement selector, shortText;
    shortText.TransientValue = Variant(std::string(47, '0'));
    EXPECT_THROW(UpdateIdentNumber(selector, shortText), platform::com::ComError);
    EXPECT_EQ(shortText.TransientValue.AsString(), std::string(47, '0'));
}

} // namespace
