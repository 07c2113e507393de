// The transaction monitor view: the lines of each kind of response, the filter boxes, clearing, bad
// documents, and its place in the instance state through which the facade finds it.
#include "views/framework/ctl_TR_Monitor.h"

#include "dtm/DTMState.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/StdControls.h"
#include "tests/dtm/DTMMainTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace views {
namespace {

namespace fdt = platform::fdt;
namespace ui = platform::ui;

constexpr const char* CRLF = "\r\n";

const std::vector<std::string> FilterBoxes = {"chkDisplayConnectResponse", "chkDisplayDisconnectResponse",
                                              "chkDisplayReadResponse",    "chkDisplayWriteResponse",
                                              "chkDisplayAbort",           "chkDisplayComErr"};

void RegisterKinds() {
    auto& kinds = ui::KindRegistry::Instance();
    auto& classes = platform::com::ClassRegistry::Instance();
    platform::controls::RegisterParameterControls(kinds, classes);
    platform::controls::RegisterNavigationControls(kinds, classes);
    RegisterMonitorView(classes, kinds);
}

// A monitor on its own, not initialised: enough for the lines, the filters and the buttons.
class MonitorViewTest : public ::testing::Test {
protected:
    MonitorViewTest() {
        RegisterKinds();
        Monitor = std::make_shared<ctl_TR_Monitor>();
    }
    ~MonitorViewTest() override { Monitor->Terminate(); }

    ui::CheckBox& Box(const std::string& name) const { return Monitor->Get<ui::CheckBox>(name); }
    void Tick(const std::string& name) const { Box(name).Value(ui::vbChecked); }
    void TickAll() const {
        for (const auto& name : FilterBoxes) {
            Tick(name);
        }
    }

    std::shared_ptr<ctl_TR_Monitor> Monitor;
};

struct LineCase {
    const char* kind;
    std::string document;
    const char* checkBox;
    std::string line;
};

std::vector<LineCase> LineCases() {
    fdt::ConnectResponse connect;
    connect.Api = 0;
    connect.BusAddress = 12;
    connect.ErrorCode = {0x80, 0xB6, 0x00};
    fdt::DisconnectResponse disconnect;
    disconnect.BusAddress = 12;
    fdt::ReadResponse read;
    read.Slot = 1;
    read.Index = 16;
    read.Data = {0x0A, 0x0B};
    fdt::WriteResponse write;
    write.Slot = 3;
    write.Index = 200;
    write.ErrorCode = {0x80, 0xB0, 0x00};
    fdt::CommunicationError error;
    error.Error = fdt::ceTimeout;
    error.Tag = "FT-101";
    error.ErrorCode = {0x01};
    error.Descriptor = "no answer";
    return {
        {"connect", fdt::BuildDocument(connect), "chkDisplayConnectResponse",
         "ConnResp  api=0  busaddress=12  errcode=80B600"},
        {"disconnect", fdt::BuildDocument(disconnect), "chkDisplayDisconnectResponse",
         "DiscResp  api=0  busaddress=12  errcode="},
        {"read", fdt::BuildDocument(read), "chkDisplayReadResponse",
         "ReadResp  slot=1  index=16  errcode=  Bytes=0A0B"},
        {"read with error code 0", // values are shown as the attributes hold them, not as they decode
         "<FDT><ReadResponse slot=\"1\" index=\"16\" errorCode=\"0\"><fdt:CommunicationData "
         "byteArray=\"0A0B\"/>"
         "</ReadResponse></FDT>",
         "chkDisplayReadResponse", "ReadResp  slot=1  index=16  errcode=0  Bytes=0A0B"},
        {"read without data", "<FDT><ReadResponse slot=\"1\" index=\"16\"/></FDT>", "chkDisplayReadResponse",
         "ReadResp  slot=1  index=16  errcode=  Bytes="},
        {"write", fdt::BuildDocument(write), "chkDisplayWriteResponse",
         "WritResp  slot=3  index=200  errcode=80B000"},
        {"abort", fdt::BuildDocument(fdt::Abort{"ref"}), "chkDisplayAbort", "--Abort--"},
        {"communication error", fdt::BuildDocument(error), "chkDisplayComErr",
         "CommErr   commError=timeout  tag=FT-101  errcode=01  descriptor=no answer"},
        {"communication error without attributes", "<FDT><fdt:CommunicationError/></FDT>", "chkDisplayComErr",
         "CommErr   commError=  tag=  errcode=  descriptor="},
        {"connect without attributes", "<FDT><ConnectResponse/></FDT>", "chkDisplayConnectResponse",
         "ConnResp  api=  busaddress=  errcode="},
    };
}

TEST_F(MonitorViewTest, ShowsEachKindOnlyBehindItsOwnBox) {
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.kind);
        // Every other box ticked: the kind is still not shown.
        for (const auto& name : FilterBoxes) {
            Box(name).Value(name == c.checkBox ? ui::vbUnchecked : ui::vbChecked);
        }
        Monitor->DisplayTransactionResponse(c.document);
        EXPECT_EQ(Monitor->ResponseText(), "");

        for (const auto& name : FilterBoxes) {
            Box(name).Value(name == c.checkBox ? ui::vbChecked : ui::vbUnchecked);
        }
        Monitor->DisplayTransactionResponse(c.document);
        EXPECT_EQ(Monitor->ResponseText(), c.line + CRLF);
        Monitor->Get<ui::CommandButton>("cmdClearAll").UserClick();
    }
}

TEST_F(MonitorViewTest, AppendsLinesInArrivalOrder) {
    TickAll();
    Monitor->DisplayTransactionResponse(fdt::BuildDocument(fdt::Abort{"ref"}));
    Monitor->DisplayTransactionResponse("<FDT><WriteResponse slot=\"1\" index=\"2\"/></FDT>");
    Monitor->DisplayTransactionResponse(fdt::BuildDocument(fdt::Abort{"ref"}));
    EXPECT_EQ(Monitor->ResponseText(), std::string("--Abort--") + CRLF +
                                           "WritResp  slot=1  index=2  errcode=" + CRLF + "--Abort--" + CRLF);
}

// A document holding a write response and a communication error: the write line wins while its box is
// ticked; a clear box does not stop the search for a later kind.
TEST_F(MonitorViewTest, FirstTickedKindOfTheDocumentIsShown) {
    const std::string both =
        "<FDT><WriteResponse slot=\"1\" index=\"16\" errorCode=\"0\"/>"
        "<fdt:CommunicationError communicationError=\"timeout\" tag=\"T\" errorCode=\"\" "
        "descriptor=\"d\"/></FDT>";
    Tick("chkDisplayWriteResponse");
    Tick("chkDisplayComErr");
    Monitor->DisplayTransactionResponse(both);
    EXPECT_EQ(Monitor->ResponseText(), std::string("WritResp  slot=1  index=16  errcode=0") + CRLF);

    Monitor->Get<ui::CommandButton>("cmdClearAll").UserClick();
    Box("chkDisplayWriteResponse").Value(ui::vbUnchecked);
    Monitor->DisplayTransactionResponse(both);
    EXPECT_EQ(Monitor->ResponseText(),
              std::string("CommErr   commError=timeout  tag=T  errcode=  descriptor=d") + CRLF);
}

TEST_F(MonitorViewTest, DocumentsWithoutAShownKindAddNothing) {
    TickAll();
    Monitor->DisplayTransactionResponse(fdt::BuildDocument(fdt::Abort{"ref"}));
    const std::string before = Monitor->ResponseText();
    const std::vector<std::string> documents = {
        "",
        "not a document",
        "<FDT><ReadResponse slot=\"1\"",                                  // cut off
        "<!DOCTYPE FDT [<!ENTITY x \"y\">]><FDT><Abort/></FDT>",          // a DTD is never processed
        "<Other><ConnectResponse api=\"0\"/></Other>",                    // not below FDT
        "<FDT><ReadRequest slot=\"1\" index=\"2\" length=\"10\"/></FDT>", // a request, not a response
        "<FDT><fdt:CommunicationData byteArray=\"00\"/></FDT>",           // data without its response
        fdt::BuildDocument(fdt::ConnectRequest{}),
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        EXPECT_NO_THROW(Monitor->DisplayTransactionResponse(document));
        EXPECT_EQ(Monitor->ResponseText(), before);
    }
}

TEST_F(MonitorViewTest, NothingIsShownWhileAllBoxesAreClear) {
    for (const LineCase& c : LineCases()) {
        Monitor->DisplayTransactionResponse(c.document);
    }
    EXPECT_EQ(Monitor->ResponseText(), "");
    for (const auto& name : FilterBoxes) {
        EXPECT_EQ(Box(name).Value(), ui::vbUnchecked) << name;
    }
    EXPECT_EQ(Box("chkDisplayAll").Value(), ui::vbUnchecked);
}

TEST_F(MonitorViewTest, AllTicksAndClearsEveryBoxWhileSingleBoxesLeaveItAlone) {
    Box("chkDisplayAll").UserClick();
    EXPECT_EQ(Box("chkDisplayAll").Value(), ui::vbChecked);
    for (const auto& name : FilterBoxes) {
        EXPECT_EQ(Box(name).Value(), ui::vbChecked) << name;
    }

    Box("chkDisplayAbort").UserClick();
    EXPECT_EQ(Box("chkDisplayAbort").Value(), ui::vbUnchecked);
    EXPECT_EQ(Box("chkDisplayAll").Value(), ui::vbChecked);

    Box("chkDisplayAll").UserClick();
    EXPECT_EQ(Box("chkDisplayAll").Value(), ui::vbUnchecked);
    for (const auto& name : FilterBoxes) {
        EXPECT_EQ(Box(name).Value(), ui::vbUnchecked) << name;
    }

    // A clear "all" clears the others even when some were ticked one by one.
    Tick("chkDisplayReadResponse");
    Box("chkDisplayAll").Value(ui::vbChecked);
    Box("chkDisplayAll").Value(ui::vbUnchecked);
    EXPECT_EQ(Box("chkDisplayReadResponse").Value(), ui::vbUnchecked);
}

TEST_F(MonitorViewTest, ClearEmptiesTheTextAndTheNextLineStartsIt) {
    TickAll();
    Monitor->DisplayTransactionResponse(fdt::BuildDocument(fdt::Abort{"ref"}));
    Monitor->DisplayTransactionResponse(fdt::BuildDocument(fdt::Abort{"ref"}));
    Monitor->Get<ui::CommandButton>("cmdClearAll").UserClick();
    EXPECT_EQ(Monitor->ResponseText(), "");
    Monitor->DisplayTransactionResponse("<FDT><WriteResponse slot=\"4\" index=\"5\"/></FDT>");
    EXPECT_EQ(Monitor->ResponseText(), std::string("WritResp  slot=4  index=5  errcode=") + CRLF);
}

TEST_F(MonitorViewTest, DesignHoldsTheControlsOfTheView) {
    EXPECT_EQ(Monitor->DesignWidth(), 9135);
    EXPECT_EQ(Monitor->DesignHeight(), 7335);
    const auto& text = Monitor->Get<ui::TextBox>("txt_TransResps");
    EXPECT_TRUE(text.MultiLine());
    EXPECT_EQ(text.ScrollBars(), 2);
    EXPECT_EQ(text.TabIndex(), 0);
    EXPECT_EQ(Monitor->Get<ui::CommandButton>("cmdClearAll").TabIndex(), 1);
    EXPECT_EQ(Box("chkDisplayAll").Left(), 3840);
    EXPECT_EQ(Box("chkDisplayAll").Width(), 2895);
    EXPECT_EQ(Box("chkDisplayComErr").Top(), 6960);
    EXPECT_EQ(Box("chkDisplayComErr").Caption(), "Check1");
}

// ---- with an instance ----------------------------------------------------------------------------------

class MonitorInstanceTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    MonitorInstanceTest() {
        RegisterKinds();
        Dtm = Configured();
        Context = Dtm->Context();
        State = std::dynamic_pointer_cast<dtm::DTMState>(Context->DTMState());
    }
    ~MonitorInstanceTest() override {
        for (auto& view : Views) {
            view->IDtmActiveXControl_PrepareToRelease();
            view->Terminate();
        }
    }

    // A monitor made by its ProgID, as the frame makes it, and initialised as the main view.
    std::shared_ptr<ctl_TR_Monitor> Open(const std::string& invokeId) {
        auto object = platform::com::ClassRegistry::Instance().Create("RX38T906_4_02.ctl_TR_Monitor");
        auto view = std::dynamic_pointer_cast<ctl_TR_Monitor>(object);
        EXPECT_TRUE(view);
        if (!view) {
            return nullptr;
        }
        EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
        Views.push_back(view);
        return view;
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::shared_ptr<dtm::DTMState> State;
    std::vector<std::shared_ptr<ctl_TR_Monitor>> Views;
};

TEST_F(MonitorInstanceTest, InitNamesTheMonitorAndReleaseForgetsIt) {
    ASSERT_TRUE(State);
    EXPECT_EQ(State->MonitorInvokeID, "");
    const int mainViewsBefore = Context->GUIManager().OpenMainGUIs();
    auto view = Open("4A1F6C2E-0000-4000-8000-000000000013");
    ASSERT_TRUE(view);
    EXPECT_EQ(State->MonitorInvokeID, "4A1F6C2E-0000-4000-8000-000000000013");
    EXPECT_EQ(Context->GUIManager().OpenMainGUIs(), mainViewsBefore + 1);
    EXPECT_EQ(Context->GUIManager().GetGUI(State->MonitorInvokeID), view);

    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(State->MonitorInvokeID, "");
    EXPECT_FALSE(Context->GUIManager().GetGUI("4A1F6C2E-0000-4000-8000-000000000013"));
    EXPECT_FALSE(view->WindowShown());
}

TEST_F(MonitorInstanceTest, CloseGUIAndTerminateForgetTheMonitorToo) {
    auto closed = Open("close-me");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->IPrivateGUI_CloseGUI());
    EXPECT_EQ(State->MonitorInvokeID, "");

    auto terminated = Open("terminate-me");
    ASSERT_TRUE(terminated);
    EXPECT_EQ(State->MonitorInvokeID, "terminate-me");
    terminated->Terminate();
    EXPECT_EQ(State->MonitorInvokeID, "");
    EXPECT_FALSE(Context->GUIManager().GetGUI("terminate-me"));
}

// Closing an older monitor must not cut off the one opened after it, which the state now names.
TEST_F(MonitorInstanceTest, ReleaseLeavesTheIdOfAnotherMonitor) {
    auto first = Open("first");
    auto second = Open("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(State->MonitorInvokeID, "second");
    EXPECT_TRUE(first->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(State->MonitorInvokeID, "second");
    first->Terminate();
    EXPECT_EQ(State->MonitorInvokeID, "second");
    EXPECT_TRUE(second->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(State->MonitorInvokeID, "");
}

TEST_F(MonitorInstanceTest, RefusedInitLeavesTheStateAlone) {
    ctl_TR_Monitor view;
    EXPECT_FALSE(view.IDtmActiveXControl_Init("", "", Dtm));
    EXPECT_FALSE(view.IDtmActiveXControl_Init("some-id", "", nullptr));
    EXPECT_EQ(State->MonitorInvokeID, "");
    EXPECT_TRUE(view.IDtmActiveXControl_PrepareToRelease());
    view.Terminate();
}

TEST_F(MonitorInstanceTest, TheFacadeRoutesEachResponseToTheOpenMonitor) {
    auto view = Open("monitor");
    ASSERT_TRUE(view);
    view->Get<ui::CheckBox>("chkDisplayAll").UserClick();

    fdt::ReadResponse read;
    read.Slot = 1;
    read.Index = 16;
    read.Data = {0x0A, 0x0B};
    fdt::DisconnectResponse disconnect;
    disconnect.BusAddress = 7;
    const std::string expected = std::string("ReadResp  slot=1  index=16  errcode=  Bytes=0A0B") + CRLF +
                                 "DiscResp  api=0  busaddress=7  errcode=" + CRLF;
    Dtm->IFdtCommunicationEvents_OnTransactionResponse("unknown-invoke-id", fdt::BuildDocument(read));
    Dtm->IFdtCommunicationEvents_OnDisconnectResponse("unknown-invoke-id", fdt::BuildDocument(disconnect));
    // The facade tells the monitor nothing of an abort.
    Dtm->IFdtCommunicationEvents_OnAbort(fdt::BuildDocument(fdt::Abort{"ref"}));
    EXPECT_EQ(view->ResponseText(), expected);

    // A broken document reaches the monitor as well, which shows nothing and lets the facade go on.
    Dtm->IFdtCommunicationEvents_OnTransactionResponse("unknown-invoke-id", "<FDT><ReadResponse");
    EXPECT_EQ(view->ResponseText(), expected);

    // Closed: the facade finds no monitor any more.
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    Dtm->IFdtCommunicationEvents_OnTransactionResponse("unknown-invoke-id", fdt::BuildDocument(read));
    EXPECT_EQ(view->ResponseText(), expected);
}

TEST_F(MonitorInstanceTest, InitSetsCaptionsAndHeadline) {
    Context->DTMDeviceInfo().DeviceTypeName = "Tarvo3-PA";
    auto view = Open("captions");
    ASSERT_TRUE(view);
    const std::vector<std::pair<std::string, std::string>> captions = {
        {"cmdClearAll", "button_TR_clear"},
        {"chkDisplayAll", "chkDisplayAll"},
        {"chkDisplayAbort", "chkDisplayAbort"},
        {"chkDisplayComErr", "chkDisplayComErr"},
        {"chkDisplayConnectResponse", "chkDisplayConnectResponse"},
        {"chkDisplayDisconnectResponse", "chkDisplayDisconnectResponse"},
        {"chkDisplayReadResponse", "chkDisplayReadResponse"},
        {"chkDisplayWriteResponse", "chkDisplayWriteResponse"},
    };
    for (const auto& [control, key] : captions) {
        const auto text = Context->Dictionary().TryGetValue("keys", key, "text");
        ASSERT_TRUE(text) << key;
        EXPECT_EQ(view->Controls().Item(control).Caption(), *text) << control;
    }
    auto headline = view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>();
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->DeviceTypeName(), "Tarvo3-PA");
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_FALSE(headline->StateVisible(2));
    EXPECT_FALSE(headline->StateVisible(3));
    EXPECT_EQ(headline->StateToolTip(1),
              *Context->Dictionary().TryGetValue("keys", "key_diagnose_ok", "text"));
    EXPECT_EQ(headline->StateToolTip(4),
              *Context->Dictionary().TryGetValue("keys", "key_diagnose_failure", "text"));
}

TEST_F(MonitorInstanceTest, ALockedDataSetDisablesTheSiteAtInit) {
    Context->GUIManager().IsLocked(true);
    auto view = Open("locked");
    ASSERT_TRUE(view);
    auto site = view->Get<ui::Extender>("ctlParamSite1").ObjectAs<platform::controls::ctlParamSite>();
    EXPECT_TRUE(site->IsInitialized());
    EXPECT_FALSE(site->ControlsEnabled());
    view->IPrivateGUI_LockStateChanged(false);
    EXPECT_TRUE(site->ControlsEnabled());
}

TEST_F(MonitorInstanceTest, DiagnosisSetsTheHeadlineState) {
    auto view = Open("diagnosis");
    ASSERT_TRUE(view);
    auto element = Context->Parameters().GetElement("PHYS/DIAGNOSIS");
    ASSERT_TRUE(element);
    auto headline = view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>();
    struct Case {
        const char* what;
        platform::com::Variant value;
        int32_t state;
    };
    const Case cases[] = {
        {"no value", platform::com::Variant(), 0},
        {"all zero", platform::com::Variant::ByteArray({0, 0, 0, 0}), 1},
        {"a bit set", platform::com::Variant::ByteArray({0, 4, 0, 0}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        element->IPrivateDataElement_DeviceValue(c.value);
        view->IPrivateGUI_ParameterChanged(element, "");
        EXPECT_EQ(headline->DeviceState(), c.state);
    }
}

} // namespace
} // namespace views
