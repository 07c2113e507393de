// The context's facade side: parts, container and events, dialogs, storing, the frame's data-set events
// and the GUI manager's registration, focus and language rules.
#include "platform/runtime/DTMContext.h"

#include "platform/com/PropertyBag.h"
#include "platform/fdt/FdtChannelCollection.h"
#include "platform/fdt/IFdtChannel.h"
#include "tests/platform/runtime/FacadeFakes.h"
#include "tests/platform/runtime/RuntimeFakes.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {
namespace {

using com::Variant;

class FacadeContextFixture : public ::testing::Test {
protected:
    FacadeContextFixture() {
        context->SystemTag = "FT-101";
        context->Parameters().DataModel(model);
        element = std::make_shared<testing::FakeElement>("PHYS/TAG_DESC");
        context->Parameters().Add(element);
        member = std::make_shared<testing::FakeElement>("PHYS/TAG_DESC2");
        context->Parameters().Add(member);
    }
    std::shared_ptr<testing::FakeView> View(const std::string& id, bool main = true) {
        auto view = std::make_shared<testing::FakeView>(log, id);
        context->GUIManager().RegisterGUI(id, view, main);
        views.push_back(view);
        return view;
    }

    testing::Log log;
    std::shared_ptr<testing::FakeModel> model = std::make_shared<testing::FakeModel>(log);
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<testing::FakeElement> element, member;
    std::vector<std::shared_ptr<testing::FakeView>> views;
};

TEST_F(FacadeContextFixture, RegisterPartsFillsTheSlotsAndKeepsThoseNotGiven) {
    auto functions = std::make_shared<testing::RecordingFunctions>();
    auto commObj = std::make_shared<CommunicationObject>();
    context->RegisterParts({}, nullptr, commObj, functions);
    EXPECT_EQ(context->Parameters().DataModel(), model);
    EXPECT_EQ(&context->CommunicationObject(), commObj.get());
    EXPECT_EQ(context->Functions(), functions);
    EXPECT_EQ(context->Dtm(), nullptr);

    EXPECT_TRUE(context->GUIRequest(drcSaveRequest, Variant(int32_t{3})));
    EXPECT_FALSE(context->GUIRequest(drcPrintRequest, Variant("4"), "t"));
    EXPECT_EQ(functions->Log, (std::vector<std::string>{"request 2 3 ", "request 1 4 t"}));
    EXPECT_FALSE(DTMContext().GUIRequest(drcSaveRequest, {}));
}

TEST_F(FacadeContextFixture, TheContainerIsHeldWeaklyAndGivesTheEventsUnlessOthersAreSet) {
    auto container = std::make_shared<testing::RecordingContainer>();
    context->Container(container);
    EXPECT_EQ(context->Container(), container);
    EXPECT_EQ(context->DTMEvents(), container);
    auto explicitEvents = std::make_shared<testing::RecordingDtmEvents>();
    context->DTMEvents(explicitEvents);
    EXPECT_EQ(context->DTMEvents(), explicitEvents);
    context->DTMEvents(nullptr);
    container.reset();
    EXPECT_EQ(context->Container(), nullptr);
    EXPECT_EQ(context->DTMEvents(), nullptr);
}

TEST_F(FacadeContextFixture, ForbiddenPrivateDialogsShowNothingAndAnswerTheDefaultButton) {
    auto boxes = std::make_shared<testing::ScriptedMessageBoxService>();
    boxes->QueueAnswer(vbNo);
    context->MessageBoxService(boxes);
    context->PrivateDialogEnabled(false);
    EXPECT_EQ(context->MsgBox("q", 52), vbYes);
    context->ShowMessage("m");
    EXPECT_TRUE(boxes->Boxes.empty());
    EXPECT_TRUE(boxes->Messages.empty());
    context->PrivateDialogEnabled(true);
    EXPECT_EQ(context->MsgBox("q", 52), vbNo);
}

TEST_F(FacadeContextFixture, AnnouncedChangesModifyTheDataSetAndStoringOrRestoringClearsIt) {
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
    context->Parameters().NotifyDataChanged(element);
    EXPECT_EQ(context->Parameters().DataSetModified(), 1);

    com::PropertyBag bag;
    context->DTMDeviceInfo().ManufacturerId = Variant(int32_t{94});
    EXPECT_TRUE(context->SaveToPropertyBag(bag));
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
    EXPECT_EQ(bag.ReadProperty("DTMDeviceInfo.ManufacturerId"), Variant(int32_t{94}));

    context->Parameters().Channels().SetModified(1);
    EXPECT_EQ(context->Parameters().DataSetModified(), 1);
    EXPECT_TRUE(context->LoadFromPropertyBag(bag));
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
    EXPECT_EQ(context->Parameters().Channels().Modified(), 0);

    context->Parameters().NotifyDataSetChanged();
    EXPECT_EQ(context->Parameters().DataSetModified(), 1);
    context->Parameters().Clear();
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
}

TEST_F(FacadeContextFixture, TheFramesLocksFollowThePathsAndLockTheViews) {
    View("v");
    auto& parameters = context->Parameters();
    parameters.OnLockDataSet("OTHER", "");
    EXPECT_FALSE(context->GUIManager().IsLocked());
    parameters.OnLockDataSet("FT-101", "PHYS/");
    parameters.OnLockDataSet("FT-101", "");
    EXPECT_TRUE(context->GUIManager().IsLocked());
    EXPECT_FALSE(parameters.OnUnlockDataSet("FT-101", "TRANS/"));
    EXPECT_TRUE(parameters.OnUnlockDataSet("FT-101", "PHYS/"));
    EXPECT_TRUE(context->GUIManager().IsLocked());
    EXPECT_FALSE(parameters.OnUnlockDataSet("OTHER", ""));
    EXPECT_TRUE(parameters.OnUnlockDataSet("FT-101", ""));
    EXPECT_FALSE(context->GUIManager().IsLocked());
    EXPECT_FALSE(parameters.OnUnlockDataSet("FT-101", ""));
    EXPECT_EQ(log, (testing::Log{"v:Lock 1", "v:Lock 0"}));
}

TEST_F(FacadeContextFixture, OthersChangesReachTheViewsOnly) {
    View("v");
    context->Parameters().OnParameterChanged("OTHER", "");
    context->Parameters().OnParameterChanged("FT-101", "PHYS/TAG_DESC");
    context->Parameters().OnParameterChanged("FT-101", "");
    context->Parameters().OnChildParameterChanged("FT-101");
    EXPECT_EQ(log, (testing::Log{"v:PHYS/TAG_DESC", "v:PHYS/TAG_DESC2", "v:ParameterSetChanged"}));
    EXPECT_EQ(context->Parameters().DataSetModified(), 0);
}

TEST_F(FacadeContextFixture, OpenViewsAreListedByInvokeIdAndClosedOnesLeaveTheList) {
    auto& gui = context->GUIManager();
    EXPECT_FALSE(gui.HasOpenGUIs());
    View("a");
    View("b$", false);
    {
        auto gone = std::make_shared<testing::FakeView>(log, "gone");
        gui.RegisterGUI("gone", gone, true);
    }
    const auto list = gui.OpenGUIList();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), "a");
    EXPECT_EQ(list.Item(2), "b$");
    EXPECT_EQ(gui.OpenMainGUIs(), 1);
    EXPECT_TRUE(gui.HasOpenGUIs());

    EXPECT_TRUE(gui.CloseAllGUIs());
    EXPECT_FALSE(gui.HasOpenGUIs());
    EXPECT_EQ(gui.GetGUI("a"), nullptr);
}

TEST_F(FacadeContextFixture, FocusIsTheLastViewThatGainedItAndStillHoldsIt) {
    auto& gui = context->GUIManager();
    View("a");
    View("b");
    gui.GUIGotFocus("a");
    gui.GUIGotFocus("b");
    gui.GUILostFocus("a");
    EXPECT_EQ(gui.FocusedGUI(), "b");
    gui.GUILostFocus("b");
    EXPECT_EQ(gui.FocusedGUI(), "");
    gui.GUIGotFocus("a");
    gui.UnregisterGUI("a");
    EXPECT_EQ(gui.FocusedGUI(), "");
}

TEST_F(FacadeContextFixture, SetLanguageRefusesWhatIsNoLocaleId) {
    View("v");
    auto& gui = context->GUIManager();
    for (int32_t bad : {0, -1, 1024, 2048, 0x100000}) {
        gui.SetLanguage(bad);
        EXPECT_EQ(gui.LanguageId(), 1033) << bad;
    }
    EXPECT_TRUE(log.empty());
    gui.SetLanguage(1031);
    EXPECT_EQ(gui.LanguageId(), 1031);
    EXPECT_EQ(log, (testing::Log{"v:SetLanguage 1031"}));
}

TEST_F(FacadeContextFixture, SetLanguageSwitchesALoadedDictionaryAndTheModelsTexts) {
    testing::DataFolder folder(testing::TestName());
    folder.Write("Dictionary/DTMDictionary1033.xml",
                 "<dictionary><keys><entry key=\"k\" text=\"en\"/></keys></dictionary>");
    folder.Write("Dictionary/DTMDictionary1031.xml",
                 "<dictionary><keys><entry key=\"k\" text=\"de\"/></keys></dictionary>");
    context->InstallFolder(folder.Path());
    ASSERT_TRUE(context->Dictionary().Load(*context, "DTMDictionary"));
    context->GUIManager().SetLanguage(2055); // German (Switzerland): no file, the primary language's is taken
    EXPECT_EQ(context->Dictionary().LanguageId(), 1031);
    EXPECT_EQ(context->Dictionary().GetValue("keys", "k", "text"), Variant("de"));
    EXPECT_EQ(log, (testing::Log{"model:SetLanguage 2055"}));
}

// A channel the frame can see, and one it cannot.
class FdtVisibleChannel : public testing::FakeChannel, public fdt::IFdtChannel {
public:
    std::string IFdtChannel_GetChannelPath() override { return "path"; }
    std::string IFdtChannel_GetChannelParameters(const std::string&, const std::string&) override {
        return "doc";
    }
    bool IFdtChannel_SetChannelParameters(const std::string&, const std::string&,
                                          const std::string&) override {
        return false;
    }
};

TEST_F(FacadeContextFixture, FdtChannelsAreTheChannelsTheFrameCanSeeInOrder) {
    auto& channels = context->Parameters().Channels();
    auto first = std::make_shared<FdtVisibleChannel>();
    channels.Add(first);
    channels.Add(std::make_shared<testing::FakeChannel>());
    auto third = std::make_shared<FdtVisibleChannel>();
    channels.Add(third);
    const auto fdtChannels = channels.FdtChannels();
    ASSERT_EQ(fdtChannels->Count(), 2);
    EXPECT_EQ(fdtChannels->Item(1).get(), static_cast<fdt::IFdtChannel*>(first.get()));
    EXPECT_EQ(fdtChannels->Item(2).get(), static_cast<fdt::IFdtChannel*>(third.get()));
    EXPECT_THROW(fdtChannels->Item(3), com::ComError);
    EXPECT_THROW(fdtChannels->Item(0), com::ComError);
    channels.Clear();
    EXPECT_EQ(fdtChannels->Item(1)->IFdtChannel_GetChannelParameters("", ""), "doc");
}

TEST_F(FacadeContextFixture, SetDeviceTypeAndArchiveAreKept) {
    DTMDeviceInfo type;
    type.SubDeviceType = "Tarvo III";
    context->SetDeviceType(type);
    EXPECT_EQ(context->DTMDeviceInfo().SubDeviceType, "Tarvo III");
    auto archive = std::make_shared<com::Object>();
    context->RegisterArchive(archive, "clsArchive");
    EXPECT_EQ(context->Archive(), archive);
    EXPECT_EQ(context->ArchiveTypeName(), "clsArchive");
}

} // namespace
} // namespace platform::runtime
