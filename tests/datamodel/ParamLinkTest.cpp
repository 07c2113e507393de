// The parameter link bound through the parameter site to elements of the real model: what the controls
// show, how input is checked and taken, lock state, language, device commands, help; and the status
// icon and bit-list procedures the link uses.
#include "datamodel/BitListHelpers.h"
#include "datamodel/ParamStatusIcons.h"
#include "datamodel/clsParamLink.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamHelp.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/ui/UiTrace.h"
#include "platform/ui/ViewDesign.h"
#include "tests/datamodel/ModelFixture.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace datamodel::testing {
namespace {

using platform::com::ComError;
using platform::controls::ctlParameter;
using platform::controls::ctlParamHelp;
using platform::controls::ctlParamSite;
using platform::runtime::testing::ScriptedMessageBoxService;
namespace ui = platform::ui;
namespace controls = platform::controls;

// Indices of the parameter controls in the design below.
enum : int16_t {
    pTagDesc = 0,
    pTotParam = 1,
    pVolumeFlow = 2,
    pModeTarget = 3,
    pDiagnosis = 4,
    pFactoryReset = 5,
    pWriteLocking = 6,
    pStRev = 7,
    pMissing = 8,
    pRaisingCommand = 9,
};

constexpr const char* LinkDesign = R"(
<view name="ctlLinkView" width="8000" height="4000">
  <defaults kind="ctlParameter" left="120" width="6000" height="315" labelwidth="-40"/>
  <ctlParameter name="ctlParameter" index="0" top="0" parametertag="PHYS/TAG_DESC" labeltext="PHYS/TAG_DESC"/>
  <ctlParameter name="ctlParameter" index="1" top="360" parametertag="FUNC/%d/%ch/PARAM_0" labeltext="FUNC/%d/%ch/PARAM_0"/>
  <ctlParameter name="ctlParameter" index="2" top="720" parametertag="TRANS/1/FlowVarAr/VOLUME_FLOW" unittext="Unit"/>
  <ctlParameter name="ctlParameter" index="3" top="1080" parametertag="PHYS/MODE_BLK/Target" controltype="3"/>
  <ctlParameter name="ctlParameter" index="4" top="1440" parametertag="PHYS/DIAGNOSIS" controltype="4"/>
  <ctlParameter name="ctlParameter" index="5" top="1800" parametertag="PHYS/FACTORY_RESET" controltype="5"/>
  <ctlParameter name="ctlParameter" index="6" top="2160" parametertag="PHYS/WRITE_LOCKING"/>
  <ctlParameter name="ctlParameter" index="7" top="2520" parametertag="PHYS/ST_REV"/>
  <ctlParameter name="ctlParameter" index="8" top="2880" parametertag="FUNC/%d/%ch/NO_SUCH_PARAM"/>
  <ctlParameter name="ctlParameter" index="9" top="3240" parametertag="TEST/RAISING_COMMAND"/>
  <ctlParamHelp name="ctlParamHelp1" left="6200" top="0" width="1500" height="735" autoposition="15"/>
  <ctlParamSite name="ctlParamSite1"/>
</view>)";

// A view as the view base makes one: registered with the GUI manager, it forwards what it hears to its site.
class LinkView : public ui::UserControl,
                 public platform::runtime::IPrivateGUI,
                 public controls::IHasParamHelp {
public:
    explicit LinkView(const ui::KindRegistry& kinds) : UserControl("ctlLinkView") {
        SetKinds(&kinds);
        Initialize();
        ui::LoadDesign(*this, LinkDesign, kinds);
    }
    ctlParamSite& Site() { return *Get<ui::Extender>("ctlParamSite1").ObjectAs<ctlParamSite>(); }
    ctlParameter& Param(int16_t index) {
        return *Get<ui::Extender>("ctlParameter", index).ObjectAs<ctlParameter>();
    }
    std::shared_ptr<ctlParamHelp> GetParamHelpCtl() override {
        return Get<ui::Extender>("ctlParamHelp1").ObjectAs<ctlParamHelp>();
    }

    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr& element,
                                      const std::string&) override {
        Site().ParameterChanged(element);
    }
    void IPrivateGUI_ParameterSetChanged() override { Site().ParameterSetChanged(); }
    void IPrivateGUI_LockStateChanged(bool locked) override {
        bool enable = !locked;
        Site().EnableControls(enable);
    }
    void IPrivateGUI_SetLanguage(int32_t languageId) override { Site().SetLanguage(languageId); }
    bool IPrivateGUI_ValidateParameters() override {
        Site().ValidateParameters();
        return true;
    }
    bool IPrivateGUI_CloseGUI() override { return true; }
};

// A channel that takes every request and answers none (a device that never replies).
class SilentChannel : public platform::fdt::IFdtCommunication {
public:
    int32_t Requests = 0;
    bool IFdtCommunication_ConnectRequest(const std::shared_ptr<platform::fdt::IFdtCommunicationEvents>&,
                                          const std::string&, const std::string&,
                                          const std::string&) override {
        ++Requests;
        return true;
    }
    bool IFdtCommunication_TransactionRequest(const std::string&, const std::string&) override {
        ++Requests;
        return true;
    }
    bool IFdtCommunication_DisconnectRequest(const std::string&, const std::string&) override { return true; }
    bool IFdtCommunication_AbortRequest(const std::string&) override { return true; }
};

// A device command whose runtime check raises, so that starting its transfer raises inside the runtime.
class RaisingCommandElement : public clsDataElement {
public:
    bool IPrivateDataElement_IsDeviceCommand(DTMContext&) override {
        throw ComError(1500, "command check failed");
    }
};

// Adds the link's dictionary keys to the copied test dictionaries.
void AddKeys(const std::string& file, const std::string& keys) {
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t end = text.find("</keys>");
    ASSERT_NE(end, std::string::npos) << file;
    text.insert(end, keys);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class ParamLinkTest : public ::testing::Test {
protected:
    ParamLinkTest() {
        AddKeys(m.install.Path("Dictionary/DTMDictionary1033.xml"),
                R"(<entry key="paramhelp_shortcut" text="Shift+F1"/>
    <entry key="paramhelp_menuitem" text="Help"/>
    <entry key="command_already_active" text="A command is running."/>
    <entry key="cmderr_not_connected" text="Not connected."/>
    <entry key="exec_this_cmd_now" text="Execute '%1' now?"/>
    <entry key="paramicon_RangeErr" text="Out of range"/>
    <entry key="paramicon_InputErr" text="Invalid input"/>
    <entry key="paramicon_Changed" text="Changed"/>
)");
        AddKeys(m.install.Path("Dictionary/DTMDictionary1031.xml"),
                R"(<entry key="paramhelp_shortcut" text="Umschalt+F1"/>
    <entry key="paramhelp_menuitem" text="Hilfe"/>
)");
        std::filesystem::copy(std::filesystem::path(DTM_TEST_INSTALL_DIR) / "Resources/ParamStatus",
                              std::filesystem::path(m.install.Folder()) / "Resources/ParamStatus");
        m.context->Loop(&loop);
        m.context->MessageBoxService(boxes);
        m.Build();
        m.context->User().UserLevel = 4;
        // The fixture's tables lock every element (flag 1) until the device was read; these are open.
        for (const char* path :
             {"PHYS/TAG_DESC", "FUNC/2/TOT/PARAM_0", "TRANS/1/FlowVarAr/VOLUME_FLOW", "PHYS/MODE_BLK/Target",
              "PHYS/DIAGNOSIS", "PHYS/FACTORY_RESET", "PHYS/WRITE_LOCKING", "PHYS/ST_REV"}) {
            m.Element(path)->ClearStatusFlag(sfLocked);
        }
        m.Element("FUNC/2/TOT/PARAM_0")->SetRange(0, Variant::Single(0), Variant::Single(100));
        m.Element("PHYS/MODE_BLK/Target")->ControlType(ctValueList);
        m.Element("PHYS/MODE_BLK/Target")->ValueList = "8:Auto|16:Manual|128:Out of service";
        m.Element("PHYS/DIAGNOSIS")->ControlType(ctBitList);
        m.Element("PHYS/FACTORY_RESET")->RequiredUserLevel = 1;
        auto raising = std::make_shared<RaisingCommandElement>();
        raising->Name = "TEST/RAISING_COMMAND";
        raising->ValueType = vtUnsigned16;
        raising->ElementMode = emDownload | emDeviceCommand;
        raising->ControlType(ctDeviceCommand);
        raising->RequiredUserLevel = 1;
        m.context->Parameters().Add(raising);
        platform::controls::RegisterParameterControls(kinds, classes);
        prototype->index = 2;
        prototype->channel = "TOT";
    }

    void Bind() {
        view = std::make_shared<LinkView>(kinds);
        m.context->GUIManager().RegisterGUI("linkview", view, false);
        std::string invokeId = "linkview";
        view->Site().Init(m.context, invokeId, prototype);
        int32_t language = m.context->GUIManager().LanguageId();
        view->Site().SetLanguage(language);
        view->Site().ParameterSetChanged();
        m.view->Changed.clear();
    }
    ctlParameter& Param(int16_t index) { return view->Param(index); }
    std::shared_ptr<clsParamLink> LinkOf(int16_t index) {
        for (const auto& link : view->Site().Links()) {
            auto extender = std::dynamic_pointer_cast<ui::Extender>(link->IPrivateParamLink_ParameterCtl());
            if (extender && extender->Index() == index) {
                return std::dynamic_pointer_cast<clsParamLink>(link);
            }
        }
        return nullptr;
    }
    std::string IconKey(int16_t index) {
        const auto& images = view->Site().StatusImages();
        for (const std::string_view key : controls::ParamStatusKeys) {
            if (images->Picture(key) == Param(index).StatusIcon()) {
                return std::string(key);
            }
        }
        return Param(index).StatusIcon() ? "?" : "";
    }
    int32_t Announced(const std::string& path) {
        return static_cast<int32_t>(std::count(m.view->Changed.begin(), m.view->Changed.end(), path));
    }

    std::vector<std::string> trace;
    ui::ScopedTraceSink traceSink{[this](const std::string& line) { trace.push_back(line); }};
    ModelContext m;
    platform::loop::ManualLoop loop;
    std::shared_ptr<ScriptedMessageBoxService> boxes = std::make_shared<ScriptedMessageBoxService>();
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    std::shared_ptr<clsParamLink> prototype = std::make_shared<clsParamLink>();
    std::shared_ptr<LinkView> view;
};

TEST_F(ParamLinkTest, BindingShowsValueUnitValueListAndBitList) {
    m.Element("PHYS/DIAGNOSIS")->TransientValue = Variant::ByteArray({0x05, 0, 0, 0x80});
    m.Element("PHYS/MODE_BLK/Target")->TransientValue = Variant::Byte(16);
    Bind();

    // The tag's placeholders take the prototype's block number and kind.
    EXPECT_EQ(LinkOf(pTotParam)->IPrivateParamLink_DataElement(),
              m.context->Parameters().GetElement("FUNC/2/TOT/PARAM_0"));
    EXPECT_EQ(Param(pTotParam).Value(), Variant::Single(0));
    EXPECT_EQ(Param(pTagDesc).Value(), m.Element("PHYS/TAG_DESC")->TransientValue);
    EXPECT_EQ(Param(pTagDesc).ValueMaxLength(), 32);
    EXPECT_EQ(Param(pVolumeFlow).UnitText(), "m3/h (en)");
    EXPECT_EQ(Param(pVolumeFlow).DisplayText(), "1.5");
    EXPECT_EQ(Param(pModeTarget).ControlType(), ctValueList);
    EXPECT_EQ(Param(pModeTarget).DisplayText(), "Manual");
    EXPECT_EQ(Param(pDiagnosis).ControlType(), ctBitList);
    const std::string bits = platform::com::CStr(Param(pDiagnosis).Value());
    EXPECT_EQ(bits.substr(0, 10), "1|0|1|0|0|");
    EXPECT_EQ(bits.substr(bits.size() - 2), "|1");
    EXPECT_EQ(Param(pDiagnosis).DisplayText(), "Bit zero, Bit two, 31");
    // A control designed as a command keeps its type although the element says "single value".
    EXPECT_EQ(Param(pFactoryReset).ControlType(), ctDeviceCommand);
    // The texts of the language.
    EXPECT_EQ(Param(pTagDesc).LabelText(), "Tag description");
    EXPECT_EQ(Param(pTagDesc).ToolTip(), "Device tag (-> Shift+F1)");
    EXPECT_EQ(Param(pTagDesc).MenuItemText(1), "Help\tShift+F1");
    EXPECT_EQ(IconKey(pTagDesc), "Initial");
    EXPECT_EQ(IconKey(pFactoryReset), "Blank");
    EXPECT_EQ(Param(pFactoryReset).IconToolTip(), "");

    // A tag that names no element leaves its control unbound and inert; the others are bound.
    EXPECT_EQ(view->Site().Links().size(), 9u);
    EXPECT_TRUE(Param(pMissing).Locked());
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("FUNC/2/TOT/NO_SUCH_PARAM"), std::string::npos) << trace[0];
}

TEST_F(ParamLinkTest, TypedInputIsCheckedAtOnceAndTakenOnlyWhenValid) {
    Bind();
    struct Case {
        int16_t control;
        std::string input;
        int32_t errorCode; // the input-error field while typed
        const char* icon;
        bool stored;
    };
    const std::vector<Case> cases = {
        {pTotParam, "150", sfOutOfRange, "RangeErr", false},
        {pTotParam, "abc", sfNotNumeric, "InputErr", false},
        // Typed first: a number that does not even fit the type's conversion is no number, not out of range.
        {pStRev, "70000", sfOutOfRange, "RangeErr", false},
        {pStRev, "3000000000", sfNotNumeric, "InputErr", false},
        {pTagDesc, std::string(33, 'x'), sfTextTooLong, "InputErr", false},
        {pTotParam, "42", 0, "Changed", true},
        {pTotParam, "42.0", 0, "Changed", false}, // equal to the transient value: not stored again
    };
    Param(pTagDesc).ValueMaxLength(0); // let the over-long text through to the element's check
    for (const Case& c : cases) {
        const std::string path =
            LinkOf(c.control)->IPrivateParamLink_DataElement()->IPrivateDataElement_Name();
        auto element = m.Element(path);
        const Variant before = element->TransientValue;
        m.view->Changed.clear();
        Param(c.control).UserType(c.input);
        EXPECT_EQ(element->StatusFlags() & sfInputErrorMask, c.errorCode) << c.input;
        EXPECT_EQ(IconKey(c.control), c.icon) << c.input;
        EXPECT_EQ(element->TransientValue, before) << c.input; // nothing stored while typing
        Param(c.control).UserEndEdit(true);
        EXPECT_EQ(Announced(path), c.stored ? 1 : 0) << c.input;
        if (c.stored) {
            EXPECT_EQ(element->TransientValue, Variant::Single(42)) << c.input;
        } else if (c.input != "42.0") {
            EXPECT_EQ(element->TransientValue, before) << c.input;
        }
    }
    EXPECT_EQ(IconKey(pTotParam), "Changed");
    EXPECT_EQ(Param(pTotParam).IconToolTip(), "Changed");
}

TEST_F(ParamLinkTest, RangeErrorToolTipListsTheRanges) {
    Bind();
    Param(pTotParam).UserType("-1");
    EXPECT_EQ(Param(pTotParam).IconToolTip(), "Out of range, 0..100");
}

TEST_F(ParamLinkTest, ListAndBitListInputIsTakenOnClick) {
    Bind();
    Param(pModeTarget).UserSelectEntry(128);
    EXPECT_EQ(m.Element("PHYS/MODE_BLK/Target")->TransientValue, Variant::Byte(128));
    EXPECT_EQ(Announced("PHYS/MODE_BLK/Target"), 1);

    Param(pDiagnosis).UserSetBit(9, true);
    EXPECT_EQ(m.Element("PHYS/DIAGNOSIS")->TransientValue, Variant::ByteArray({0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(Announced("PHYS/DIAGNOSIS"), 1);
}

TEST_F(ParamLinkTest, LanguageSwitchRelabels) {
    Bind();
    m.model->IPrivateDataModel_SetLanguage(*m.context, 1031);
    m.context->GUIManager().SetLanguage(1031);
    EXPECT_EQ(Param(pTagDesc).LabelText(), "Messstellenbezeichnung");
    EXPECT_EQ(Param(pTagDesc).ToolTip(), "Geraetekennung (-> Umschalt+F1)");
    EXPECT_EQ(Param(pTagDesc).MenuItemText(1), "Hilfe\tUmschalt+F1");
}

TEST_F(ParamLinkTest, DPV1IndexInFrontOfTheLabel) {
    prototype->bDisplayDPV1Index = true;
    Bind();
    EXPECT_EQ(Param(pTagDesc).LabelText(), "2: Tag description");
}

TEST_F(ParamLinkTest, LockStateDisablesInput) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        bool tagDescLocked;
        bool writeLockingLocked;
    };
    const std::vector<Case> cases = {
        {"open", [] {}, false, false},
        {"element locked", [this] { m.Element("PHYS/TAG_DESC")->SetStatusFlag(sfLocked); }, true, false},
        {"user level too low", [this] { m.Element("PHYS/TAG_DESC")->RequiredUserLevel = 5; }, true, false},
        {"device write-locked",
         [this] { m.Element("PHYS/WRITE_LOCKING")->TransientValue = Variant::Integer(0); }, true, false},
        {"write locking unknown", [this] { m.Element("PHYS/WRITE_LOCKING")->TransientValue = Variant(); },
         true, false},
    };
    for (const Case& c : cases) {
        m.Element("PHYS/TAG_DESC")->ClearStatusFlag(sfLocked);
        m.Element("PHYS/TAG_DESC")->RequiredUserLevel = 1;
        m.Element("PHYS/WRITE_LOCKING")->TransientValue = Variant::Integer(2457);
        c.setup();
        Bind();
        EXPECT_EQ(Param(pTagDesc).Locked(), c.tagDescLocked) << c.name;
        EXPECT_EQ(Param(pTagDesc).AcceptsInput(), !c.tagDescLocked) << c.name;
        EXPECT_EQ(Param(pWriteLocking).Locked(), c.writeLockingLocked) << c.name;
        view->Site().Exit();
    }
}

TEST_F(ParamLinkTest, TheGuiLockDisablesAndReEnablesWithoutUnlocking) {
    m.Element("PHYS/TAG_DESC")->RequiredUserLevel = 5;
    Bind();
    m.context->GUIManager().IsLocked(true);
    EXPECT_FALSE(Param(pTotParam).AcceptsInput());
    view->Site().ParameterSetChanged(); // an update does not re-enable what the site disabled
    EXPECT_FALSE(Param(pTotParam).AcceptsInput());
    m.context->GUIManager().IsLocked(false);
    EXPECT_TRUE(Param(pTotParam).AcceptsInput());
    EXPECT_FALSE(Param(pTagDesc).AcceptsInput()); // still locked by its user level
}

TEST_F(ParamLinkTest, ACommandAnsweredNoDoesNothing) {
    Bind();
    boxes->QueueAnswer(platform::runtime::vbNo);
    Param(pFactoryReset).UserPressCommand();
    ASSERT_EQ(boxes->Boxes.size(), 1u);
    EXPECT_EQ(boxes->Boxes[0].prompt, "Execute 'Factory reset' now?");
    EXPECT_EQ(boxes->Boxes[0].buttons, 292);
    EXPECT_TRUE(LinkOf(pFactoryReset)->PendingInvokeId().empty());
    EXPECT_FALSE(Param(pFactoryReset).Locked());
}

TEST_F(ParamLinkTest, ACommandThatCannotStartLeavesTheControlUnlocked) {
    Bind(); // no channel: the runtime refuses the transfer
    boxes->QueueAnswer(platform::runtime::vbYes);
    Param(pFactoryReset).UserPressCommand();
    ASSERT_EQ(boxes->Boxes.size(), 2u);
    EXPECT_EQ(boxes->Boxes[1].prompt, "Not connected.");
    EXPECT_EQ(boxes->Boxes[1].buttons, platform::runtime::vbOKOnly);
    EXPECT_TRUE(LinkOf(pFactoryReset)->PendingInvokeId().empty());
    EXPECT_FALSE(Param(pFactoryReset).Locked());
}

TEST_F(ParamLinkTest, ACommandRunsThroughTheRuntimeAndLocksUntilItsInvokeIdFinishes) {
    auto channel = std::make_shared<SilentChannel>();
    m.context->CommManager().Communication(channel);
    Bind();
    boxes->QueueAnswer(platform::runtime::vbYes);
    Param(pFactoryReset).UserPressCommand();
    auto link = LinkOf(pFactoryReset);
    const std::string invokeId = link->PendingInvokeId();
    ASSERT_FALSE(invokeId.empty());
    EXPECT_EQ(boxes->Boxes.size(), 1u); // only the question
    EXPECT_TRUE(Param(pFactoryReset).Locked());
    EXPECT_GT(channel->Requests, 0);

    link->IPrivateProcess_OnProcessFinished("another-id", Variant::Boolean(true));
    EXPECT_TRUE(Param(pFactoryReset).Locked());
    std::string sameIdOtherCase = invokeId;
    for (char& ch : sameIdOtherCase) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    link->IPrivateProcess_OnProcessFinished(sameIdOtherCase, Variant::Boolean(true));
    EXPECT_TRUE(link->PendingInvokeId().empty());
    EXPECT_FALSE(Param(pFactoryReset).Locked());
}

TEST_F(ParamLinkTest, UnbindingCancelsARunningCommand) {
    auto channel = std::make_shared<SilentChannel>();
    m.context->CommManager().Communication(channel);
    Bind();
    boxes->QueueAnswer(platform::runtime::vbYes);
    Param(pFactoryReset).UserPressCommand();
    auto link = LinkOf(pFactoryReset);
    ASSERT_FALSE(link->PendingInvokeId().empty());
    view->Site().Exit();
    EXPECT_TRUE(link->PendingInvokeId().empty());
    EXPECT_FALSE(link->IsBound());
    EXPECT_FALSE(Param(pFactoryReset).Locked());
    EXPECT_EQ(Param(pFactoryReset).MenuItemCount(), 0);
    loop.RunUntilIdle(); // the cancelled transfer's completion finds the link unbound
    EXPECT_FALSE(Param(pFactoryReset).Locked());
}

TEST_F(ParamLinkTest, ACommandStartThatRaisesClearsThePendingIdAndUnlocks) {
    m.context->CommManager().Communication(std::make_shared<SilentChannel>());
    Bind();
    auto link = LinkOf(pRaisingCommand);
    ASSERT_FALSE(Param(pRaisingCommand).Locked());
    // Through the link directly (no confirmation there), so that the raise is seen here rather than
    // at the event boundary.
    try {
        link->HandleParameterChange();
        FAIL() << "the start's error must reach the caller";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), 1500);
    }
    EXPECT_TRUE(link->PendingInvokeId().empty());
    EXPECT_FALSE(Param(pRaisingCommand).Locked());

    // From the button the error ends at the event boundary, and the control is free again too.
    boxes->QueueAnswer(platform::runtime::vbYes);
    Param(pRaisingCommand).UserPressCommand();
    EXPECT_TRUE(link->PendingInvokeId().empty());
    EXPECT_FALSE(Param(pRaisingCommand).Locked());
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find("1500"), std::string::npos) << trace.back();
}

TEST_F(ParamLinkTest, AFailedAnnouncementLowersTheCounterSoValidationStillTakesInput) {
    Bind();
    m.tables->Hook = [](const std::string&, const DataElementPtr& element, int32_t) {
        if (element->Name == "PHYS/TAG_DESC") {
            throw ComError(1600, "propagation failed");
        }
    };
    auto link = LinkOf(pTagDesc);
    Param(pTagDesc).UserType("FIRST");
    Param(pTagDesc).UserEndEdit(true); // the announcement raises; the event boundary traces it
    EXPECT_EQ(link->NotifyDepth(), 0);
    EXPECT_EQ(m.Element("PHYS/TAG_DESC")->TransientValue, Variant("FIRST"));

    m.tables->Hook = nullptr;
    Param(pTagDesc).UserType("SECOND");
    m.context->GUIManager().ValidateAllGUIs(); // as before save or download
    EXPECT_EQ(m.Element("PHYS/TAG_DESC")->TransientValue, Variant("SECOND"));
}

TEST_F(ParamLinkTest, AnUpdateDuringAContainerUpdateWaitsForTheEndOfTheEdit) {
    prototype->bOnlineMode = true;
    Bind();
    auto element = m.Element("FUNC/2/TOT/PARAM_0");
    Param(pTotParam).UserType("7");
    m.context->Parameters().BeginUpdate();
    element->TransientValue = Variant::Single(9);
    m.context->Parameters().NotifyDataChanged(element);
    EXPECT_EQ(Param(pTotParam).Value(), Variant("7"));
    EXPECT_TRUE(LinkOf(pTotParam)->UpdatePending());
    Param(pTotParam).UserEndEdit(false);
    EXPECT_EQ(Param(pTotParam).Value(), Variant::Single(9));
    EXPECT_FALSE(LinkOf(pTotParam)->UpdatePending());
    m.context->Parameters().EndUpdate();
}

TEST_F(ParamLinkTest, OnlineModeMarksAcceptedEdits) {
    prototype->bOnlineMode = true;
    Bind();
    auto element = m.Element("FUNC/2/TOT/PARAM_0");
    EXPECT_EQ(element->StatusFlags() & sfMarkedWrite, 0);
    Param(pTotParam).UserType("12");
    Param(pTotParam).UserEndEdit(true);
    EXPECT_NE(element->StatusFlags() & sfMarkedWrite, 0);
    view->Site().Exit(); // unbinding clears the mark
    EXPECT_EQ(element->StatusFlags() & sfMarkedWrite, 0);
}

TEST_F(ParamLinkTest, PendingInputIsTakenWhenTheViewCloses) {
    Bind();
    Param(pTotParam).UserType("33");
    view->Site().Exit();
    EXPECT_EQ(m.Element("FUNC/2/TOT/PARAM_0")->TransientValue, Variant::Single(33));
}

TEST_F(ParamLinkTest, ShiftF1AndTheMenuOpenTheHelp) {
    Bind();
    auto help = view->GetParamHelpCtl();
    EXPECT_EQ(Param(pTagDesc).UserKeyDown(controls::KeyCodeF1, 0), controls::KeyCodeF1); // F1 alone: nothing
    EXPECT_EQ(help->ShowCount(), 0);
    EXPECT_EQ(Param(pTagDesc).UserKeyDown(controls::KeyCodeF1, ui::vbShiftMask), 0); // swallowed
    EXPECT_EQ(help->ShowCount(), 1);
    EXPECT_EQ(help->HelpText(), "h_tagdesc");
    EXPECT_EQ(help->ShownFor(), Param(pTagDesc).hWnd());

    m.Element("PHYS/MODE_BLK/Target")->Description = "Target mode";
    Param(pModeTarget).UserMenuClick(1);
    EXPECT_EQ(help->ShowCount(), 2);
    EXPECT_EQ(help->HelpText(), "Target mode"); // no help text: the description
}

// ---- status icon ------------------------------------------------------------------------------------------

class ParamStatusIconTest : public ::testing::Test {
protected:
    ParamStatusIconTest() {
        m.Build();
        for (const std::string_view key : controls::ParamStatusKeys) {
            images.AddImage(std::string(key), std::make_shared<ui::Picture>(
                                                  std::string(key), ui::PictureFormat::Bitmap, 16, 16));
        }
        element = m.Element("TRANS/1/FlowVarAr/VOLUME_FLOW");
        element->StatusFlags(0);
        element->DeviceValue = Variant();
        element->PersistentValue = Variant();
        element->RequiredUserLevel = 1;
    }
    std::string Key() const {
        for (const std::string_view key : controls::ParamStatusKeys) {
            if (images.Picture(key) == control.StatusIcon()) {
                return std::string(key);
            }
        }
        return "";
    }
    void Update() { UpdateParamStatusIcon(control, &images, *element, *m.context); }

    ModelContext m;
    ui::ImageList images;
    ctlParameter control;
    std::shared_ptr<clsDataElement> element;
};

TEST_F(ParamStatusIconTest, FirstMatchingRuleWins) {
    struct Case {
        const char* name;
        int32_t flags;
        std::function<void(clsDataElement&, ctlParameter&)> setup;
        const char* key;
        const char* toolTip;
    };
    const auto none = [](clsDataElement&, ctlParameter&) {};
    const std::vector<Case> cases = {
        {"communication error beats input errors", 0x30000 | sfOutOfRange, none, "CommErr",
         "paramicon_CommErr"},
        {"other error with its text", 0x100000, [](clsDataElement& e, ctlParameter&) { e.CmdErr = "Busy"; },
         "AnyErr", "Busy"},
        {"other error", 0x100000, none, "AnyErr", "paramicon_AnyErr"},
        {"input error", sfNotNumeric, none, "InputErr", "paramicon_InputErr"},
        // 0x5000 and 0x6000 share the bit 0x4000 but are codes of their own: no range tool tip.
        {"text too long", sfTextTooLong, none, "InputErr", "paramicon_InputErr"},
        {"character not allowed", sfCharNotAllowed, none, "InputErr", "paramicon_InputErr"},
        {"needed", sfRuntime | sfChanged, none, "Needed", "paramicon_Needed"},
        {"changed", sfChanged | sfDynamic, none, "Changed", "paramicon_Changed"},
        {"optional", 0, [](clsDataElement& e, ctlParameter&) { e.ParamOptional(true); }, "OptionalParam",
         "paramicon_Optional"},
        {"user level", 0, [](clsDataElement& e, ctlParameter&) { e.RequiredUserLevel = 3; }, "Locked",
         "paramicon_Locked"},
        {"command", 0, [](clsDataElement&, ctlParameter& c) { c.ControlType(ctDeviceCommand); }, "Blank", ""},
        {"fresh", 0, none, "Initial", "paramicon_Initial"},
        {"read from the device", 0, [](clsDataElement& e, ctlParameter&) { e.DeviceValue = Variant(1.0f); },
         "OnlineValue", "paramicon_OnlineValue"},
        {"stored", 0,
         [](clsDataElement& e, ctlParameter&) {
             e.DeviceValue = Variant(1.0f);
             e.PersistentValue = Variant(1.0f);
         },
         "SavedValue", "paramicon_Saved"},
    };
    for (const Case& c : cases) {
        element->StatusFlags(c.flags);
        element->CmdErr.clear();
        element->ParamOptional(false);
        element->RequiredUserLevel = 1;
        element->DeviceValue = Variant();
        element->PersistentValue = Variant();
        control.ControlType(ctSingleValue);
        c.setup(*element, control);
        Update();
        EXPECT_EQ(Key(), c.key) << c.name;
        EXPECT_EQ(control.IconToolTip(), c.toolTip) << c.name;
    }
}

TEST_F(ParamStatusIconTest, RangeToolTipInTheTransientUnit) {
    element->StatusFlags(sfOutOfRange);
    element->nInitUnit = 1349;      // m3/h
    element->nTransientUnit = 1350; // m3/d
    element->SetRange(0, Variant::Single(0), Variant::Single(100));
    Update();
    EXPECT_EQ(Key(), "RangeErr");
    EXPECT_EQ(control.IconToolTip(), "paramicon_RangeErr, 0..2400");
    element->SetRange(1, Variant::Single(200), Variant());
    Update();
    EXPECT_EQ(control.IconToolTip(), "paramicon_RangeErr, 0..2400, 4800..");
    element->nTransientUnit = 1349;
    Update();
    EXPECT_EQ(control.IconToolTip(), "paramicon_RangeErr, 0..100, 200..");
}

TEST_F(ParamStatusIconTest, DynamicAlternatesOnEveryUpdate) {
    element->StatusFlags(sfDynamic);
    control.StatusIcon(images.Picture("Initial"));
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        Update();
        shown.push_back(Key());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Dynamic1", "Dynamic2", "Dynamic1"}));
}

TEST_F(ParamStatusIconTest, MissingPicturesShowNone) {
    Update();
    EXPECT_EQ(Key(), "Initial");
    UpdateParamStatusIcon(control, nullptr, *element, *m.context);
    EXPECT_EQ(control.StatusIcon(), nullptr);
    EXPECT_EQ(control.IconToolTip(), "paramicon_Initial");
}

// ---- bit lists
// ----------------------------------------------------------------------------------------------

std::string Entries(std::initializer_list<int> bits) {
    std::string list;
    for (const int bit : bits) {
        list += (list.empty() ? "" : "|") + std::to_string(bit);
    }
    return list;
}

std::string Repeat(const std::string& entry, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i > 0 ? "|" : "") + entry;
    }
    return list;
}

TEST(BitListTest, ValueToBitListFollowsTheVariantsKind) {
    EXPECT_EQ(VariantToText(Variant::Byte(5)), Entries({1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(VariantToText(Variant::Double(4294967295.0)), Repeat("1", 32));
    EXPECT_EQ(VariantToText(Variant::Integer(-1)), Repeat("1", 16));
    EXPECT_EQ(VariantToText(Variant::Single(1.0f)), "");
    EXPECT_THROW(VariantToText(Variant::Double(-3e9)), ComError);
}

TEST(BitListTest, BitListToTypedValue) {
    struct Case {
        std::string list;
        int32_t valueType;
        int32_t length;
        Variant expected;
    };
    const std::vector<Case> cases = {
        {"1|0|1", vtUnsigned16, -1, Variant::Long(5)},
        {Repeat("0", 31) + "|1", vtUnsigned32, -1, Variant::Double(2147483648.0)},
        {Repeat("0", 15) + "|1", vtInteger16, -1, Variant::Integer(-32768)},
        {"1", vtByteArray, 2, Variant::ByteArray({1, 0})},
        {Repeat("0", 9) + "|1", vtByteArray, 1, Variant::ByteArray({0, 2})},
        {"", vtByteArray, 2, Variant()},
        {"", vtUnsigned8, -1, Variant::Byte(0)},
        {"x|2|0|-1", vtUnsigned8, -1, Variant::Byte(10)},
        {Repeat("0", 33) + "|1", vtInteger32, -1, Variant::Long(INT32_MIN)}, // beyond 31: bit 31
        // Bits that the type cannot hold make no value, so nothing is stored.
        {Repeat("0", 8) + "|1", vtUnsigned8, -1, Variant::Null()},
        {Repeat("0", 16) + "|1", vtInteger16, -1, Variant::Null()},
        {"1", vtFloat, -1, Variant::Null()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitListToTypedValue(c.list, c.valueType, c.length), c.expected)
            << c.list << " as " << c.valueType;
    }
}

TEST(BitListTest, SetAndDropEntries) {
    EXPECT_EQ(SetBitListEntry("", 3, true), "|||1");
    EXPECT_EQ(SetBitListEntry("1|1", 0, false), "|1");
    EXPECT_EQ(DropLastListEntry("1|0|1"), "1|0");
    EXPECT_EQ(DropLastListEntry("1"), "");
    EXPECT_THROW(SetBitListEntry("1", -1, true), ComError);
}

TEST(BitListTest, NoneSetEntryFollowsTheBitsAndIgnoresBitEncoding) {
    clsDataElement element;
    element.ValueType = vtUnsigned8;
    element.ControlType(ctBitList);
    element.ValueList = "0:Low|8:No bit set";
    element.TransientValue = Variant::Byte(0);
    const std::string shown = BuildBitListValue(element);
    EXPECT_EQ(shown, Repeat("0", 8) + "|1");
    EXPECT_EQ(BitListToValue(shown, element), Variant::Byte(0));
    element.TransientValue = Variant::Byte(1);
    EXPECT_EQ(BuildBitListValue(element), "1|" + Repeat("0", 7));

    // Without a text at entry 8 there is no none-set entry, also under bit encoding.
    element.ValueList = "0:Low|1:High";
    element.bBitEncoding = true;
    element.TransientValue = Variant::Byte(0);
    EXPECT_EQ(NoneSetEntry(element), -1);
    EXPECT_EQ(BuildBitListValue(element), Repeat("0", 8));
    EXPECT_TRUE(element.bBitEncoding);

    // The none-set entry belongs to bit-list elements only; an empty byte array is not zero.
    element.ValueList = "8:No bit set";
    element.ControlType(ctSingleValue);
    EXPECT_EQ(BuildBitListValue(element), Repeat("0", 8));
    element.ControlType(ctBitList);
    element.ValueType = vtByteArray;
    element.ValueTypeLength = 1;
    element.TransientValue = Variant::ByteArray({});
    EXPECT_EQ(BuildBitListValue(element), "");
}

} // namespace
} // namespace datamodel::testing
