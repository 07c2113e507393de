// The slave parameter set on the real flowmeter model: the exchange between bytes, hex text and module
// choices, the channels that follow the choices, and the sets that are rejected.
#include "tests/dtm/SlaveBusParamSetFixture.h"

#include "datamodel/ProjectHelpers.h"
#include "platform/com/PropertyBag.h"
#include "platform/os/VbString.h"

namespace dtm::testing {
namespace {

using platform::com::Variant;

class SlaveBusParamSet : public SlaveSetModel {
protected:
    void SetUp() override {
        SlaveSetModel::SetUp();
        BuildWithSeams();
    }
};

constexpr ChannelState On(int16_t offset) {
    return {true, offset};
}
constexpr ChannelState Off{false, 0};

TEST_F(SlaveBusParamSet, NewInstanceHoldsTheDefaultSetAndItsChannels) {
    EXPECT_EQ(WholeString(), DefaultSet);
    EXPECT_EQ(Choices(), (std::vector<int>{4, 5, 5}));
    ExpectConsistent();
    ASSERT_EQ(Params().Channels().Count(), 10);

    // The parse of the default set gives its choices back, whatever the elements held before.
    for (int16_t i = 1; i <= 3; ++i) {
        Get(ModuleChoicePath(i))->TransientValue = Variant::Byte(1);
    }
    ASSERT_TRUE(ParseCfgData(Params()));
    EXPECT_EQ(Choices(), (std::vector<int>{4, 5, 5}));

    SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
    EXPECT_EQ(States(), (ChannelStates{On(0), On(32), On(40), On(72), On(80), On(112), Off, Off, Off, Off}));
}

// ---- Choices -> text -> bytes, and the channels
// ------------------------------------------------------------

struct ChoiceCase {
    const char* name;
    std::array<int, 3> choices;
    std::string cfg;
    ChannelStates channels;
};

class ChoiceChange : public SlaveBusParamSet, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoiceChange, RebuildsTheTextAndPlacesTheChannels) {
    const ChoiceCase& c = GetParam();
    for (int16_t i = 1; i <= 3; ++i) {
        const int choice = c.choices[static_cast<size_t>(i - 1)];
        if (choice != Choices()[static_cast<size_t>(i - 1)]) {
            Change(ModuleChoicePath(i), Variant::Byte(static_cast<uint8_t>(choice)));
        }
    }
    EXPECT_EQ(WholeString(), MakeSet(c.cfg));
    EXPECT_EQ(Choices(), (std::vector<int>(c.choices.begin(), c.choices.end())));
    ExpectConsistent();

    SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
    EXPECT_EQ(States(), c.channels);
    EXPECT_EQ(Trace().find("Select Case Error"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, ChoiceChange,
    ::testing::Values(ChoiceCase{"Slot2SetAndModeOutputs",
                                 {4, 7, 5},
                                 "42840805C1818485418485",
                                 {On(0), On(32), On(40), On(72), On(80), On(112), On(0), On(8), Off, Off}},
                      ChoiceCase{"Slot1Free",
                                 {1, 5, 5},
                                 "00418485418485",
                                 {Off, Off, On(0), On(32), On(40), On(72), Off, Off, Off, Off}},
                      ChoiceCase{"Totalizer3OutputsFollowTotalizer2",
                                 {4, 7, 6},
                                 "42840805C1818485C1808485",
                                 {On(0), On(32), On(40), On(72), On(80), On(112), On(0), On(8), On(16), Off}},
                      ChoiceCase{"OutputOnlyModulesCarryNoInputs",
                                 {4, 14, 15},
                                 "428408058280858482818586",
                                 {On(0), On(32), Off, Off, Off, Off, Off, On(0), On(8), On(16)}},
                      ChoiceCase{"SetTotalizerOnlyAndModeOnly",
                                 {2, 13, 11},
                                 "9482808582C280848585",
                                 {On(0), On(32), Off, Off, On(40), On(72), On(0), Off, Off, On(8)}},
                      ChoiceCase{"FiveByteModulesKeepTheirSlotOrder",
                                 {3, 10, 12},
                                 "14C280848583C281848587",
                                 {On(0), On(32), On(40), On(72), On(80), On(112), On(0), Off, On(8), On(16)}},
                      ChoiceCase{"InputOnlyTotalizerModule",
                                 {8, 9, 1},
                                 "4284818142848581"
                                 "00",
                                 {On(0), On(32), On(40), On(72), Off, Off, Off, Off, Off, Off}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlaveBusParamSet, Slot2To7GivesTheLengthsOfA45ByteSet) {
    Change(ModuleChoicePath(2), Variant::Byte(7));
    const std::string text = WholeString();
    EXPECT_EQ(text.substr(0, 4), "002D");
    EXPECT_EQ(text.substr(56, 4), "000D");
    EXPECT_EQ(text.substr(60, 22), "42840805C1818485418485");
    EXPECT_EQ(text.substr(4, 52), DefaultSet.substr(4, 52));
    EXPECT_EQ(text.substr(82), DefaultTail);
    EXPECT_EQ(Bytes().AsBytes().size(), 45u);
}

TEST_F(SlaveBusParamSet, TheExchangeOfAChoiceChangeEnds) {
    const auto announced = Change(ModuleChoicePath(2), Variant::Byte(7));
    // Nested announcements reach the views first: the re-parsed choices, the text (handled), the bytes'
    // echo of the text (views only, its handling is running), the bytes, the text, and last the choice.
    EXPECT_EQ(
        Only(announced, {"SlaveBusParamSet_FB1", "SlaveBusParamSet_FB2", "SlaveBusParamSet_FB3",
                         "SlaveBusParamSet_WholeString", "~/BusMasterConfigurationPart"}),
        (std::vector<std::string>{"SlaveBusParamSet_FB1", "SlaveBusParamSet_FB2", "SlaveBusParamSet_FB3",
                                  "SlaveBusParamSet_WholeString", "~/BusMasterConfigurationPart",
                                  "SlaveBusParamSet_WholeString", "SlaveBusParamSet_FB2"}));
}

TEST_F(SlaveBusParamSet, UnexpectedTotalizerChoiceKeepsItsOutputChannels) {
    Change(ModuleChoicePath(3), Variant::Byte(7));
    SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
    ASSERT_EQ(States()[8], On(0));
    ASSERT_EQ(States()[9], On(8));

    Change(ModuleChoicePath(2), Variant::Byte(1));
    Change(ModuleChoicePath(3), Variant::Byte(4));
    SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
    EXPECT_EQ(States(), (ChannelStates{On(0), On(32), Off, Off, On(40), On(72), Off, Off, On(0), On(8)}));
    EXPECT_NE(
        Trace().find("SlaveBusParamSet - SynchronizeChannelsWithSlaveBusParamSet: Select Case Error !!! "
                     "SlaveBusParamSet_FB3"),
        std::string::npos)
        << Trace();
}

TEST_F(SlaveBusParamSet, ChoiceOutsideTheTableAddsNoIdentifier) {
    Change(ModuleChoicePath(2), Variant::Byte(16));
    EXPECT_EQ(WholeString(), MakeSet("42840805418485"));
}

TEST_F(SlaveBusParamSet, ChoiceChangeWhileAnotherIsHandledLeavesTheText) {
    auto choice = Get(ModuleChoicePath(2));
    choice->TransientValue = Variant::Byte(7);
    OnSlaveBusParamSetElementChanged(choice, Params(), 2);
    EXPECT_EQ(WholeString(), DefaultSet);
    OnSlaveBusParamSetElementChanged(choice, Params(), 1);
    EXPECT_EQ(WholeString(), MakeSet("42840805C1818485418485"));
}

TEST_F(SlaveBusParamSet, OtherElementsAreIgnored) {
    auto element = Get("~/DataStatus");
    OnSlaveBusParamSetElementChanged(element, Params(), 1);
    OnSlaveBusParamSetElementChanged(nullptr, Params(), 1);
    EXPECT_EQ(WholeString(), DefaultSet);
}

// ---- Text -> bytes and choices
// -----------------------------------------------------------------------------

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<int> choices;
};

class TextChange : public SlaveBusParamSet, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(TextChange, SetsBytesAndTheChoicesItNames) {
    const ParseCase& c = GetParam();
    Change(std::string(WholeStringPath), Variant::String(c.text));
    EXPECT_EQ(Choices(), c.choices);
    EXPECT_EQ(WholeString(), platform::os::UCase(c.text)); // the bytes' echo writes upper case
    EXPECT_EQ(Bytes(), datamodel::HexStrToByteArray(c.text));
    EXPECT_EQ(Trace().find("rejected"), std::string::npos) << Trace();
}

// The elements start with the choices 4, 5, 5; a slot without a recognised identifier keeps its choice.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, TextChange,
    ::testing::Values(
        ParseCase{"FreeShortTotalizer", MakeSet("0094418485"), {1, 2, 5}},
        ParseCase{"UnknownFirstPairChangesNothing", MakeSet("FF418485418485"), {4, 5, 5}},
        ParseCase{"C1FollowedByAnythingButTheModeIs7", MakeSet("C1818485C1123456C1808485"), {7, 7, 6}},
        ParseCase{"C2Modules", MakeSet("C280848583C280848585C281848587"), {10, 11, 12}},
        ParseCase{"UnknownC2TailStillAdvances", MakeSet("C2FFFFFFFF4284818142848581"), {4, 8, 9}},
        ParseCase{"OutputModules", MakeSet("828085828280858482818586"), {13, 14, 15}},
        ParseCase{"Unknown82And42TailsAdvance",
                  MakeSet("82000000"
                          "42000000"
                          "94"),
                  {4, 5, 2}},
        ParseCase{"41IsTakenWithoutItsTail", MakeSet("41FFFF1494"), {5, 3, 2}},
        ParseCase{"EmptyCfgData", MakeSet(""), {4, 5, 5}},
        ParseCase{"CfgDataToTheEnd", MakeSet("00", ""), {1, 5, 5}},
        ParseCase{"LowerCaseText", MakeSet("0094c1818485"), {1, 2, 7}},
        ParseCase{"LongTailCarriedAlong", MakeSet("14", "0006AABBCCDD0002"), {3, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlaveBusParamSet, ChoiceChangeKeepsTheTailOfAForeignSet) {
    Change(std::string(WholeStringPath),
           Variant::String(MakeSet("42840805418485418485", "0006AABBCCDD0002")));
    Change(ModuleChoicePath(3), Variant::Byte(1));
    EXPECT_EQ(WholeString(), MakeSet("4284080541848500", "0006AABBCCDD0002"));
    ExpectConsistent();
}

// ---- Malformed sets
// ----------------------------------------------------------------------------------------

struct MalformedCase {
    const char* name;
    Variant value;
};

class MalformedText : public SlaveBusParamSet, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedText, IsRejectedAndTheOldSetStays) {
    Change(ModuleChoicePath(2), Variant::Byte(7)); // an old set that is not the default
    const std::string oldText = WholeString();
    const Variant oldBytes = Bytes();

    Change(std::string(WholeStringPath), GetParam().value);
    EXPECT_EQ(WholeString(), oldText);
    EXPECT_EQ(Bytes(), oldBytes);
    EXPECT_EQ(Choices(), (std::vector<int>{4, 7, 5}));
    EXPECT_NE(Trace().find("Slave parameter set rejected"), std::string::npos);

    // The kept set still works: a later choice change rebuilds it.
    Change(ModuleChoicePath(2), Variant::Byte(5));
    EXPECT_EQ(WholeString(), DefaultSet);
}

std::string WithCfgDataLen(const std::string& len) {
    return DefaultSet.substr(0, 56) + len + DefaultSet.substr(60);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MalformedText,
    ::testing::Values(
        MalformedCase{"Empty", Variant::String("")}, MalformedCase{"EmptyValue", Variant()},
        MalformedCase{"Null", Variant::Null()},
        MalformedCase{"OddLength", Variant::String(DefaultSet.substr(0, 87))},
        MalformedCase{"ShorterThanTheHeader", Variant::String(DefaultSet.substr(0, 58))},
        MalformedCase{"IdentNumberOnly", Variant::String(DefaultSet.substr(0, 48))},
        MalformedCase{"NotHex", Variant::String(DefaultSet.substr(0, 70) + "G" + DefaultSet.substr(71))},
        MalformedCase{"Blanks", Variant::String(DefaultSet.substr(0, 60) + "  " + DefaultSet.substr(62))},
        MalformedCase{"CfgDataLenZero", Variant::String(WithCfgDataLen("0000"))},
        MalformedCase{"CfgDataLenOne", Variant::String(WithCfgDataLen("0001"))},
        MalformedCase{"CfgDataLenBeyondTheEnd", Variant::String(WithCfgDataLen("0017"))},
        MalformedCase{"CfgDataLenNegativeAsInteger", Variant::String(WithCfgDataLen("8000"))},
        MalformedCase{"CfgDataLenFFFF", Variant::String(WithCfgDataLen("FFFF"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlaveBusParamSet, CfgDataLenUpToTheEndIsAccepted) {
    // 0x10: 14 bytes of Cfg_Data, exactly the rest of the default text (its tail then counts as Cfg_Data).
    Change(std::string(WholeStringPath), Variant::String(WithCfgDataLen("0010")));
    EXPECT_EQ(Trace().find("rejected"), std::string::npos);
    EXPECT_EQ(WholeString(), WithCfgDataLen("0010"));
}

TEST_F(SlaveBusParamSet, MalformedBytesAreRejectedAndTheOldSetStays) {
    for (const Variant& value :
         {Variant::ByteArray({0x00, 0x2C, 0x00}), Variant(), Variant::String(DefaultSet),
          datamodel::HexStrToByteArray(WithCfgDataLen("00FF"))}) {
        SCOPED_TRACE(value.TypeName());
        Change(std::string(BusMasterConfigurationPartPath), value);
        EXPECT_EQ(Bytes(), datamodel::HexStrToByteArray(DefaultSet));
        EXPECT_EQ(WholeString(), DefaultSet);
        EXPECT_EQ(Choices(), (std::vector<int>{4, 5, 5}));
    }
}

TEST_F(SlaveBusParamSet, NewBytesReachTextAndChoices) {
    Change(std::string(BusMasterConfigurationPartPath), datamodel::HexStrToByteArray(MakeSet("0094418485")));
    EXPECT_EQ(WholeString(), MakeSet("0094418485"));
    EXPECT_EQ(Choices(), (std::vector<int>{1, 2, 5}));
}

TEST_F(SlaveBusParamSet, MalformedTextNeverReachesBuildOrParse) {
    // Written behind the handler's back: the rebuild and the parse refuse it and change nothing.
    Get(std::string(WholeStringPath))->TransientValue = Variant::String(WithCfgDataLen("0001"));
    EXPECT_FALSE(BuildCfgData(Params()));
    EXPECT_FALSE(ParseCfgData(Params()));
    EXPECT_EQ(WholeString(), WithCfgDataLen("0001"));
    EXPECT_EQ(Choices(), (std::vector<int>{4, 5, 5}));
}

TEST_F(SlaveBusParamSet, CopyOfTheFramesBytesChecksTheSet) {
    auto bytes = Get(std::string(BusMasterConfigurationPartPath));
    bytes->TransientValue = datamodel::HexStrToByteArray(MakeSet("00"));
    EXPECT_TRUE(CopyBusMasterConfigurationToWholeString(Params()));
    EXPECT_EQ(WholeString(), MakeSet("00"));

    bytes->TransientValue = Variant::ByteArray({1, 2, 3});
    EXPECT_FALSE(CopyBusMasterConfigurationToWholeString(Params()));
    EXPECT_EQ(WholeString(), MakeSet("00"));
    EXPECT_EQ(Bytes(), datamodel::HexStrToByteArray(MakeSet("00")));
}

TEST_F(SlaveBusParamSet, DamagedStoredBytesGiveWayToTheStoredText) {
    Change(ModuleChoicePath(2), Variant::Byte(7));
    platform::com::PropertyBag bag;
    ASSERT_TRUE(Params().Save(bag));
    bag.WriteProperty("~/BusMasterConfigurationPart", Variant::String("002C00"));

    auto context = std::make_shared<platform::runtime::DTMContext>();
    context->InstallFolder(m_Folder.string());
    auto model = std::make_shared<datamodel::clsDataModel>();
    model->BlockTables(blocks::tables::FlowmeterTables());
    InstallFacadeSeams(*model, *context);
    context->Parameters().DataModel(model);
    context->Parameters().CreateModel();
    context->Parameters().Load(bag);

    auto element = [&](const std::string& path) {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(context->Parameters().GetElement(path));
    };
    const std::string expected = MakeSet("42840805C1818485418485");
    EXPECT_EQ(platform::com::CStr(element(std::string(WholeStringPath))->TransientValue), expected);
    EXPECT_EQ(element(std::string(BusMasterConfigurationPartPath))->TransientValue,
              datamodel::HexStrToByteArray(expected));
    EXPECT_EQ(platform::com::CInt(element(ModuleChoicePath(2))->TransientValue), 7);
}

// ---- Number_FB
// ---------------------------------------------------------------------------------------------

TEST_F(SlaveBusParamSet, SlotCountFollowsNumberFBWithinTheExistingSlots) {
    struct Case {
        Variant transient;
        int16_t slots;
    };
    const Case cases[] = {{Variant(), 3},           {Variant::Integer(2), 2},
                          {Variant::Integer(0), 0}, {Variant::Integer(-4), 0},
                          {Variant::Integer(7), 3}, {Variant::String("3"), 3}};
    auto numberFb = Get(std::string(NumberFBPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::com::CStr(c.transient));
        numberFb->TransientValue = c.transient;
        EXPECT_EQ(FunctionBlockSlotCount(Params()), c.slots);
    }
}

TEST_F(SlaveBusParamSet, NumberFBAboveTheSlotsNamesNoMissingElements) {
    Get(std::string(NumberFBPath))->TransientValue = Variant::Byte(9);
    Change(ModuleChoicePath(2), Variant::Byte(7));
    EXPECT_EQ(WholeString(), MakeSet("42840805C1818485418485"));
    Change(std::string(WholeStringPath), Variant::String(MakeSet("0094418485")));
    EXPECT_EQ(Choices(), (std::vector<int>{1, 2, 5}));
    EXPECT_NO_THROW(SynchronizeChannelsWithSlaveBusParamSet(*m_Context));
}

TEST_F(SlaveBusParamSet, NumberFBBelowThreeBuildsFewerSlots) {
    Get(std::string(NumberFBPath))->TransientValue = Variant::Byte(2);
    Change(ModuleChoicePath(2), Variant::Byte(7));
    EXPECT_EQ(WholeString(), MakeSet("42840805C1818485"));
}

// ---- Ident number
// ------------------------------------------------------------------------------------------

TEST_F(SlaveBusParamSet, IdentNumberSelectorRewritesTextAndBytes) {
    struct Case {
        Variant selector;
        const char* ident;
    };
    const Case cases[] = {{Variant::Integer(0), "9740"},
                          {Variant::Integer(1), "B7D2"},
                          {Variant::Integer(0), "9740"},
                          {Variant::Integer(127), "B7D2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        Change("PHYS/IDENT_NUMBER_SELECTOR", c.selector);
        const std::string text = WholeString();
        EXPECT_EQ(text.substr(44, 4), c.ident);
        EXPECT_EQ(text.substr(0, 44) + text.substr(48), DefaultSet.substr(0, 44) + DefaultSet.substr(48));
        EXPECT_EQ(Bytes(), datamodel::HexStrToByteArray(text));
        EXPECT_EQ(Choices(), (std::vector<int>{4, 5, 5}));
    }
}

TEST_F(SlaveBusParamSet, IdentNumberSurvivesAChoiceChange) {
    Change("PHYS/IDENT_NUMBER_SELECTOR", Variant::Integer(0));
    Change(ModuleChoicePath(1), Variant::Byte(1));
    EXPECT_EQ(WholeString().substr(44, 4), "9740");
    ExpectConsistent();
}

// ---- Identifiers
// -------------------------------------------------------------------------------------------

TEST(ConfigurationIdentifier, ChoicesAreComparedAsNumbers) {
    struct Case {
        Variant choice;
        const char* identifier;
    };
    const Case cases[] = {{Variant::Byte(1), "00"},
                          {Variant::Integer(4), "42840805"},
                          {Variant::Long(5), "418485"},
                          {Variant::Double(15.0), "82818586"},
                          {Variant::String("12"), "C281848587"},
                          {Variant::Byte(0), ""},
                          {Variant::Integer(16), ""},
                          {Variant::Double(4.5), ""},
                          {Variant(), ""},
                          {Variant::Null(), ""},
                          {Variant::String("x"), ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ConfigurationIdentifier(c.choice), c.identifier) << platform::com::CStr(c.choice);
    }
}

} // namespace
} // namespace dtm::testing
