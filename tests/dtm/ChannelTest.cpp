// The FDT channels of a built instance: the ten channels of the model build, their paths and documents, and
// the documents the frame hands back.
#include "tests/dtm/SlaveBusParamSetFixture.h"

#include "platform/com/PropertyBag.h"
#include "platform/fdt/FdtChannelCollection.h"

namespace dtm::testing {
namespace {

using platform::com::Variant;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from << " in " << text;
    if (pos != std::string::npos) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

TEST(clsChannel, NewChannelIsActiveAndSpeaksPROFIBUSDP) {
    auto channel = std::make_shared<clsChannel>();
    EXPECT_TRUE(channel->Active);
    EXPECT_TRUE(channel->IPrivateChannel_Active());
    EXPECT_EQ(channel->IPrivateChannel_ProtocolId(), "036D1497-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(channel->ProfibusChannelParameter()->ProtocolId, "036D1497-387B-11D4-86E1-00E0987270B9");
    EXPECT_EQ(channel->ProfibusChannelParameter(), channel->ProfibusChannelParameter());

    channel->IPrivateChannel_ChannelId("AI1");
    EXPECT_EQ(channel->ProfibusChannelParameter()->ChannelId, "AI1");
    channel->IPrivateChannel_Active(false);
    EXPECT_FALSE(channel->Active);

    // The property bag and channel-parameter slots do nothing.
    platform::runtime::DTMContext context;
    platform::com::PropertyBag bag;
    platform::runtime::ProfibusChannelParameter other;
    other.ChannelId = "X";
    EXPECT_TRUE(channel->IPrivateChannel_InitNew(Variant(), Variant()));
    EXPECT_TRUE(channel->IPrivateChannel_ReadFromPropBag(bag, context));
    EXPECT_TRUE(channel->IPrivateChannel_WriteToPropBag(bag, context));
    EXPECT_FALSE(channel->IPrivateChannel_ReadFromChannelParameter(other, context));
    EXPECT_FALSE(channel->IPrivateChannel_WriteToChannelParameter(other, context));
    EXPECT_TRUE(bag.Empty());
    EXPECT_EQ(other.ChannelId, "X");
    EXPECT_EQ(channel->ProfibusChannelParameter()->ChannelId, "AI1");

    // Without a parent there is no instance to report or to take a document.
    EXPECT_EQ(channel->IFdtChannel_GetChannelPath(), "");
    EXPECT_EQ(channel->IFdtChannel_GetChannelParameters("", ""), "");
    EXPECT_FALSE(channel->IFdtChannel_SetChannelParameters("p", "", "<FDT/>"));
}

class Channels : public SlaveSetModel {};

struct ChannelRowCase {
    int16_t slot, index, bitOffset, bitLength;
    int32_t valueChannel, direction;
};

TEST_F(Channels, TheModelBuildCreatesTheTenChannels) {
    BuildWithSeams();
    m_Context->SystemTag = "FT-101";
    const ChannelRowCase rows[10] = {{1, 26, 0, 32, 1, 0}, {1, 26, 32, 8, 0, 0},  {2, 26, 40, 32, 1, 0},
                                     {2, 26, 72, 8, 0, 0}, {3, 26, 80, 32, 1, 0}, {3, 26, 112, 8, 0, 0},
                                     {2, 29, 0, 8, 0, 1},  {2, 30, 0, 8, 0, 1},   {3, 29, 0, 8, 0, 1},
                                     {3, 30, 0, 8, 0, 1}};
    ASSERT_EQ(Params().Channels().Count(), 10);
    for (int32_t i = 1; i <= 10; ++i) {
        const std::string& name = ChannelNames[static_cast<size_t>(i - 1)];
        SCOPED_TRACE(name);
        auto channel = Channel(i);
        ASSERT_TRUE(channel);
        const auto& p = *channel->ProfibusChannelParameter();
        const ChannelRowCase& row = rows[i - 1];
        EXPECT_EQ(p.Name, name);
        EXPECT_EQ(p.ChannelId, name);
        EXPECT_EQ(p.Tag, name);
        EXPECT_EQ(p.Label, name);
        EXPECT_EQ(p.ChannelNumber, i);
        EXPECT_EQ(p.ProtocolId, ProfibusDPProtocolId);
        EXPECT_FALSE(p.Protected);
        EXPECT_TRUE(channel->Active);
        EXPECT_EQ(p.Slot, row.slot);
        EXPECT_EQ(p.Index, row.index);
        EXPECT_EQ(p.BitOffset, row.bitOffset);
        EXPECT_EQ(p.BitLength, row.bitLength);
        EXPECT_EQ(p.ValueChannel, row.valueChannel);
        EXPECT_EQ(p.Direction, row.direction);
        EXPECT_EQ(channel->IPrivateChannel_Parent(), &Params().Channels());
        EXPECT_EQ(channel->IFdtChannel_GetChannelPath(), "FT-101/" + name);
    }
    EXPECT_EQ(Params().Channels().FdtChannels()->Count(), 10);
}

TEST_F(Channels, DocumentNamesTheChannelAndIgnoresTheArguments) {
    BuildWithSeams();
    auto channel = Channel(3);
    const std::string document = channel->IFdtChannel_GetChannelParameters("", "");
    EXPECT_NE(document.find("channelId=\"TOT2\""), std::string::npos) << document;
    EXPECT_NE(document.find("bitOffset=\"40\""), std::string::npos) << document;
    EXPECT_EQ(channel->IFdtChannel_GetChannelParameters("any/path", "other-protocol"), document);

    // The document follows the placing of the channels.
    Change(ModuleChoicePath(1), Variant::Byte(1));
    SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
    EXPECT_NE(channel->IFdtChannel_GetChannelParameters("", "").find("bitOffset=\"0\""), std::string::npos);
}

TEST_F(Channels, ProtectedDocumentIsTakenOverAndLocksTheChoices) {
    BuildWithSeams("ValidateChannel=True\r\n");
    auto channel = Channel(1);
    const std::string document = channel->IFdtChannel_GetChannelParameters("", "");
    const std::string protectedDocument = Replaced(
        Replaced(document, "protected=\"false\"", "protected=\"true\""), "label=\"AI1\"", "label=\"Flow\"");

    EXPECT_TRUE(
        channel->IFdtChannel_SetChannelParameters("FT-101/AI1", ProfibusDPProtocolId, protectedDocument));
    EXPECT_TRUE(channel->ProfibusChannelParameter()->Protected);
    EXPECT_EQ(channel->ProfibusChannelParameter()->Label, "Flow");
    EXPECT_EQ(Params().Channels().Modified(), 1);
    const std::string trace = ChannelTrace();
    EXPECT_NE(trace.find("IFdtChannel_SetChannelParameters: FT-101/AI1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ExtractChannelData: AI1Protected"), std::string::npos) << trace;
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(Get(ModuleChoicePath(i))->StatusFlags() & 1, 1) << i;
    }

    EXPECT_TRUE(channel->IFdtChannel_SetChannelParameters("FT-101/AI1", "", document));
    EXPECT_FALSE(channel->ProfibusChannelParameter()->Protected);
    EXPECT_NE(ChannelTrace().find("ExtractChannelData: AI1Not Protected"), std::string::npos);
    for (int16_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(Get(ModuleChoicePath(i))->StatusFlags() & 1, 0) << i;
    }
}

TEST_F(Channels, CheckIsSkippedWithoutTheIniSwitch) {
    BuildWithSeams();
    auto channel = Channel(2);
    const std::string document = Replaced(channel->IFdtChannel_GetChannelParameters("", ""),
                                          "protected=\"false\"", "protected=\"true\"");
    EXPECT_TRUE(channel->IFdtChannel_SetChannelParameters("", "", document));
    EXPECT_NE(ChannelTrace().find("Validation avoided by ini-file"), std::string::npos);
    EXPECT_EQ(Get(ModuleChoicePath(1))->StatusFlags() & 1, 0);
}

TEST_F(Channels, RefusedDocumentsChangeNothing) {
    BuildWithSeams("ValidateChannel=True\r\n");
    auto channel = Channel(1);
    const std::string own = channel->IFdtChannel_GetChannelParameters("", "");
    const std::string other = Replaced(Channel(3)->IFdtChannel_GetChannelParameters("", ""),
                                       "protected=\"false\"", "protected=\"true\"");
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"AnotherChannelsId", other},
        {"NotXml", "garbage"},
        {"NoChannel", "<FDT/>"},
        {"MissingAttribute", Replaced(own, "protected=\"false\"", "")},
        {"NoBoolean", Replaced(own, "protected=\"false\"", "protected=\"yes\"")},
        {"OffsetOutOfRange", Replaced(own, "bitOffset=\"0\"", "bitOffset=\"70000\"")},
        {"Empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(channel->IFdtChannel_SetChannelParameters("FT-101/AI1", "", c.document));
        EXPECT_EQ(channel->IFdtChannel_GetChannelParameters("", ""), own);
        EXPECT_EQ(Params().Channels().Modified(), 0);
    }
    const std::string trace = ChannelTrace();
    EXPECT_EQ(trace.find("ExtractChannelData"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("ValidateChannel"), std::string::npos) << trace;
    EXPECT_EQ(Get(ModuleChoicePath(1))->StatusFlags() & 1, 0);
}

TEST_F(Channels, ChannelOutlivingItsInstanceAnswersNothing) {
    BuildWithSeams();
    std::shared_ptr<clsChannel> kept;
    {
        auto context = std::make_shared<platform::runtime::DTMContext>();
        context->InstallFolder(m_Folder.string());
        auto model = std::make_shared<datamodel::clsDataModel>();
        model->BlockTables(blocks::tables::FlowmeterTables());
        InstallFacadeSeams(*model, *context);
        context->Parameters().DataModel(model);
        context->Parameters().CreateModel();
        kept = std::dynamic_pointer_cast<clsChannel>(context->Parameters().Channels().Item(1));
        ASSERT_TRUE(kept);
        ASSERT_NE(kept->IFdtChannel_GetChannelParameters("", ""), "");
    }
    EXPECT_EQ(kept->IPrivateChannel_Parent(), nullptr);
    EXPECT_EQ(kept->IFdtChannel_GetChannelPath(), "");
    EXPECT_EQ(kept->IFdtChannel_GetChannelParameters("", ""), "");
    EXPECT_FALSE(
        kept->IFdtChannel_SetChannelParameters("", "", Channel(1)->IFdtChannel_GetChannelParameters("", "")));
}

TEST_F(Channels, RebuiltModelNumbersItsChannelsAgain) {
    BuildWithSeams();
    auto first = Channel(1);
    Params().CreateModel();
    ASSERT_EQ(Params().Channels().Count(), 10);
    EXPECT_EQ(Channel(10)->ProfibusChannelParameter()->ChannelNumber, 10);
    EXPECT_NE(Channel(1), first);
    EXPECT_EQ(first->IFdtChannel_GetChannelPath(), "");
}

} // namespace
} // namespace dtm::testing
