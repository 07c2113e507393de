// The function manager's filters, function list, view ProgIDs, invoked and view-requested functions.
#include "dtm/clsFunctionMan.h"

#include "dtm/DTMState.h"
#include "platform/com/ComError.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/FunctionFilters.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/runtime/OperationPhase.h"
#include "platform/xml/XmlDocument.h"
#include "tests/platform/runtime/OnlineFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dtm::clsFunctionMan;
using platform::com::Variant;
using platform::runtime::FunctionCallHelper;
using platform::runtime::FunctionFilters;

// The frame's side: container and notifications, recording in order.
class RecordingFrame : public platform::fdt::IFdtContainer, public platform::fdt::IDtmEvents {
public:
    std::vector<std::string> Log;
    bool SaveAnswer = true;
    std::function<void()> OnPrint;
    bool ThrowOnPrint = false;

    bool IFdtContainer_SaveRequest(const std::string& systemTag) override {
        Log.push_back("Save " + systemTag);
        return SaveAnswer;
    }
    void IDtmEvents_OnUploadFinished(const std::string&, const std::string&, bool) override {}
    void IDtmEvents_OnDownloadFinished(const std::string&, const std::string&, bool) override {}
    void IDtmEvents_OnFunctionChanged(const std::string&) override {}
    void IDtmEvents_OnPreparedToRelease(const std::string&) override {}
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string&) override {}
    void IDtmEvents_OnParameterChanged(const std::string&, const std::string&) override {}
    void IDtmEvents_PrintRequest(const std::string& systemTag, const std::string& functionCall) override {
        platform::xml::XmlDocument call;
        EXPECT_TRUE(call.LoadXml(functionCall)) << functionCall;
        const auto node = call.SelectSingleNode("//FunctionCall");
        Log.push_back("Print " + systemTag + " " + node.GetAttribute("functionId").value_or("?"));
        if (ThrowOnPrint) {
            throw platform::com::ComError(5);
        }
        if (OnPrint) {
            OnPrint();
        }
    }
    void IDtmEvents_FunctionFinished(const std::string& invokeId, bool success) override {
        Log.push_back("Finished " + invokeId + (success ? " true" : " false"));
    }
};

class OpenView : public platform::runtime::IPrivateGUI {
public:
    void IPrivateGUI_ParameterChanged(const platform::runtime::ElementPtr&, const std::string&) override {}
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }
};

// An instance's context with a temporary installation folder (templates, DTM.ini), the scripted channel
// of the runtime tests, the frame and the function manager with its state.
class FunctionManTest : public ::testing::Test, public platform::runtime::testing::OnlineFixtureBase {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_Folder = std::filesystem::temp_directory_path() /
                   ("f3_functions_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(m_Folder / "Resources");
        std::filesystem::copy(std::filesystem::path(DTM_SOURCE_DIR) / "resources/XMLData",
                              m_Folder / "XMLData");
        context->InstallFolder(m_Folder.string());
        context->XmlHelper().DataPath((m_Folder / "XMLData").string());
        context->SystemTag = "Tag1";
        context->Container(frame);
        context->DTMState(state);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    void Ini(const std::string& text) {
        platform::os::WriteTextFile((m_Folder / "Resources/DTM.ini").string(), text);
    }
    void GoOnline() {
        ASSERT_EQ(context->CommManager().OpenConnection(), 0);
        loop.RunUntilIdle();
        ASSERT_TRUE(context->CommManager().OnlineState());
    }
    // The function ids of the functions document, in document order.
    std::vector<std::string> FunctionIds() {
        platform::runtime::OperationPhase phase;
        const std::string document = functions->IPrivateFunctions_GetFunctions(*context, phase);
        platform::xml::XmlDocument parsed;
        EXPECT_TRUE(parsed.LoadXml(document)) << document;
        std::vector<std::string> ids;
        for (const auto& node : parsed.SelectNodes("//*[@functionId]")) {
            ids.push_back(*node.GetAttribute("functionId"));
        }
        return ids;
    }
    FunctionCallHelper Call(int32_t functionId, Variant argument = {}) {
        FunctionCallHelper call;
        call.FunctionId(functionId);
        call.Argument(argument);
        return call;
    }

    std::filesystem::path m_Folder;
    std::shared_ptr<RecordingFrame> frame = std::make_shared<RecordingFrame>();
    std::shared_ptr<dtm::DTMState> state = std::make_shared<dtm::DTMState>();
    std::shared_ptr<clsFunctionMan> functions = std::make_shared<clsFunctionMan>();
};

TEST_F(FunctionManTest, FilterWordsFollowOnlineStateAndSettings) {
    const std::vector<std::string> viewGroups = {
        "OnlineParameterize",   "Simulation", "MeasuredValues", "SensorOutputs",
        "FunctionBlockOutputs", "Trend",      "Alarm",          "Diagnosis"};
    struct Case {
        const char* name;
        bool online;
        std::string ini;
        int32_t viewWord;
        int32_t offlineWord;
        std::optional<int32_t> monitorWord; // nullopt: the filter is removed
    };
    const Case cases[] = {
        {"offline, no settings", false, "", 0, 4, 8},
        {"offline, views offline", false, "[Advanced]\nViewCtrlsOffline=True\n", 4, 4, 8},
        {"offline, lower-case true does not count", false, "[Advanced]\nViewCtrlsOffline=true\n", 0, 4, 8},
        {"offline, developer", false, "[Advanced]\nDTMFeatures=KavrinMosuth\n", 0, 4, std::nullopt},
        {"offline, developer value compared exactly", false, "[Advanced]\nDTMFeatures=kavrinmosuth\n", 0, 4,
         8},
        {"online, no settings", true, "", 4, 0, 8},
        {"online, views offline", true, "[Advanced]\nViewCtrlsOffline=True\nDTMFeatures=KavrinMosuth\n", 4, 0,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.ini);
        if (c.online && !context->CommManager().OnlineState()) {
            GoOnline();
        }
        FunctionFilters funcs;
        functions->DetermineFunctionFilters(*context, funcs);
        for (const std::string& group : viewGroups) {
            EXPECT_EQ(funcs.Filter(group), c.viewWord) << group;
        }
        EXPECT_EQ(funcs.Filter("ChannelAssignment"), c.offlineWord);
        EXPECT_EQ(funcs.Filter("SaveLoadDataSets"), c.offlineWord);
        EXPECT_EQ(funcs.Filter("DTM_TR_Monitor"), c.monitorWord);
    }
}

TEST_F(FunctionManTest, DeveloperValueIsTheOneNamedSetting) {
    Ini("[Advanced]\nDTMFeatures=OtherValue\n");
    FunctionFilters before;
    functions->DetermineFunctionFilters(*context, before);
    EXPECT_EQ(before.Filter("DTM_TR_Monitor"), 8);
    functions->DeveloperFeatures = "OtherValue";
    FunctionFilters after;
    functions->DetermineFunctionFilters(*context, after);
    EXPECT_EQ(after.Filter("DTM_TR_Monitor"), std::nullopt);
}

TEST_F(FunctionManTest, FunctionListPerOnlineStateIsTheSameForEveryUserLevel) {
    const std::vector<std::string> offline = {"501", "1", "10", "11", "12", "14", "15", "19"};
    const std::vector<std::string> online = {"501", "1", "2", "3",  "4",  "5",  "6",
                                             "7",   "8", "9", "10", "12", "14", "15"};
    for (int32_t level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        context->User().UserLevel = level;
        Ini("");
        EXPECT_EQ(FunctionIds(), offline);
        Ini("[Advanced]\nDTMFeatures=KavrinMosuth\n");
        EXPECT_EQ(FunctionIds(),
                  (std::vector<std::string>{"501", "1", "10", "11", "12", "13", "14", "15", "19"}));
    }
    GoOnline();
    for (int32_t level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        context->User().UserLevel = level;
        Ini("");
        EXPECT_EQ(FunctionIds(), online);
    }
}

TEST_F(FunctionManTest, ViewProgIdsByFunctionIdAndTheNoMoreWindowsRule) {
    struct Case {
        int32_t functionId;
        const char* progId;
    };
    const Case table[] = {
        {1, "RX38T906_4_02.ctlNavigation"},
        {10, "RX38T906_4_02.ctlNavigation"},
        {11, "RX38T906_4_02.ctlChannelAssign"},
        {12, "RX38T906_4_02.ctlProfilViewDyn"},
        {13, "RX38T906_4_02.ctl_TR_Monitor"},
        {14, "RX38T906_4_02.ctlMethodAnalysis"},
        {15, "RX38T906_4_02.ctlAbout"},
        {19, "RX38T906_4_02.ctlMethodDefaultData"},
        {0, ""},
        {16, ""},
        {17, ""},
        {18, ""},
        {20, ""},
        {501, ""},
        {-1, ""},
    };
    auto view = std::make_shared<OpenView>();
    for (bool is9x : {false, true}) {
        for (bool viewOpen : {false, true}) {
            state->Is95_98_Or_Me = is9x;
            if (viewOpen) {
                context->GUIManager().RegisterGUI("open-view", view, true);
            } else {
                context->GUIManager().UnregisterGUI("open-view");
            }
            for (const Case& c : table) {
                SCOPED_TRACE(std::to_string(c.functionId) + (is9x ? " 9x" : "") + (viewOpen ? " open" : ""));
                auto call = Call(c.functionId);
                const std::string expected =
                    is9x && viewOpen && c.functionId != 13 ? "RX38T906_4_02.ctlNoMoreWindows" : c.progId;
                EXPECT_EQ(functions->IPrivateFunctions_GetActiveXProgId(*context, call), expected);
            }
        }
    }
}

TEST_F(FunctionManTest, InvokedPrintNotifiesInOrderAndOtherIdsSendNothing) {
    auto print = Call(501);
    EXPECT_TRUE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-1", print));
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Print Tag1 501", "Finished id-1 true"}));
    frame->Log.clear();
    auto other = Call(7);
    EXPECT_FALSE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-2", other));
    EXPECT_TRUE(frame->Log.empty());
    EXPECT_TRUE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-3", print));
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Print Tag1 501", "Finished id-3 true"}));
}

TEST_F(FunctionManTest, InvokeRefusesReentryFromThePrintRequest) {
    auto print = Call(501);
    std::optional<bool> nested;
    frame->OnPrint = [&] {
        nested = functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-2", print);
    };
    EXPECT_TRUE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-1", print));
    EXPECT_EQ(nested, false);
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Print Tag1 501", "Finished id-1 true"}));
}

TEST_F(FunctionManTest, FailedInvokeDoesNotBlockTheNextRequest) {
    auto print = Call(501);
    frame->ThrowOnPrint = true;
    EXPECT_THROW(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-1", print),
                 platform::com::ComError);
    frame->ThrowOnPrint = false;
    frame->Log.clear();
    EXPECT_TRUE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-2", print));
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Print Tag1 501", "Finished id-2 true"}));

    // Without the frame's notifications the call fails, and still leaves the next one free.
    context->Container(nullptr);
    EXPECT_THROW(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-3", print),
                 platform::com::ComError);
    context->Container(frame);
    EXPECT_TRUE(functions->IPrivateFunctions_InvokeFunctionRequest(*context, "id-4", print));
}

TEST_F(FunctionManTest, ViewRequestsPrintSaveAndNothingElse) {
    EXPECT_TRUE(functions->IPrivateFunctions_OnGUIRequest(
        *context, "unused", platform::runtime::drcPrintRequest, Variant::String("2.5")));
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Print Tag1 2"}));
    frame->Log.clear();
    for (bool answer : {true, false}) {
        frame->SaveAnswer = answer;
        EXPECT_EQ(
            functions->IPrivateFunctions_OnGUIRequest(*context, "", platform::runtime::drcSaveRequest, {}),
            answer);
    }
    EXPECT_EQ(frame->Log, (std::vector<std::string>{"Save Tag1", "Save Tag1"}));
    frame->Log.clear();
    EXPECT_FALSE(
        functions->IPrivateFunctions_OnGUIRequest(*context, "", platform::runtime::drcNoRequest, {}));
    EXPECT_FALSE(functions->IPrivateFunctions_OnGUIRequest(
        *context, "", static_cast<platform::runtime::GUIRequestCode>(7), {}));
    EXPECT_TRUE(frame->Log.empty());
    // The runtime's own entry reaches the same answers.
    context->RegisterParts({}, nullptr, nullptr, functions);
    frame->SaveAnswer = true;
    EXPECT_TRUE(context->GUIRequest(platform::runtime::drcSaveRequest, {}));
}

TEST(FunctionManMask, ArgumentSelectsBitElseFunctionId) {
    struct Case {
        int32_t functionId;
        Variant argument;
        int32_t mask;
    };
    const Case cases[] = {
        {1, {}, 0x2000000},
        {2, {}, 0x8000000},
        {3, {}, 0x200000},
        {4, {}, 0x800000},
        {8, {}, 0x800000},
        {9, {}, 0x100000},
        {10, {}, 0},
        {501, {}, 0},
        {1, Variant::String("3"), 0x80000},
        {9, Variant::String("0"), 0x10000},
        {9, Variant::String("11"), 0x8000000},
        {1, Variant::String("12"), 0},
        {1, Variant::String("-1"), 0},
        {1, Variant::String("2.5"), 0x40000}, // CLng rounds the half to the even neighbour
        {1, Variant::String("3.5"), 0x100000},
        {2, Variant::String("abc"), 0x8000000},
        {2, Variant::String(""), 0x8000000},
        {1, Variant::String("1e20"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.functionId) + " " + platform::com::CStr(c.argument));
        EXPECT_EQ(clsFunctionMan::DocumentationMask(c.functionId, c.argument), c.mask);
    }
}

} // namespace
