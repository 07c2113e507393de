// The navigation view: Init and tree selection, hosted pages by ProgID, language changes, release order,
// trees pushed by the DTM state, the panes' device and data-set state, the toolbar.
#include "views/framework/ctlNavigation.h"

#include "datamodel/clsDataElement.h"
#include "dtm/DTMMain.h"
#include "dtm/DTMState.h"
#include "dtm/NavigationTree.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlNavigation.h"
#include "platform/loop/ManualLoop.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace com = platform::com;
namespace controls = platform::controls;
namespace ui = platform::ui;
using platform::com::Variant;

// What the fake pages saw, in order, and which of them refuse to be released.
struct PageRecord {
    std::vector<std::string> events;
    std::set<std::string> refuse;
};

std::string PageDesign(const std::string& className) {
    return "<view name=\"" + className +
           "\" width=\"4000\" height=\"3000\">"
           "<ctlParamSite name=\"ctlParamSite1\" left=\"0\" top=\"0\" width=\"255\" height=\"255\" "
           "visible=\"false\"/>"
           "</view>";
}

// A page of the tree, made by its ProgID. Its block data start at -7 so that "not set" can be told apart.
class FakePage : public views::clsViewBase {
public:
    FakePage(const std::string& className, std::shared_ptr<PageRecord> record, const ui::KindRegistry& kinds)
        : clsViewBase(className, views::ViewTraits{.HasHelp = false, .TracesPattern = false},
                      PageDesign(className), kinds),
          m_Record(std::move(record)) {
        BlockIndex(-7);
        BlockType(-7);
    }
    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                 const std::shared_ptr<platform::fdt::IDtm>& dtm) override {
        m_Record->events.push_back("init " + ClassName() + " " + invokeId + " " +
                                   std::to_string(BlockIndex()) + "/" + std::to_string(BlockType()));
        FunctionCallSeen = functionCall;
        return clsViewBase::IDtmActiveXControl_Init(invokeId, functionCall, dtm);
    }
    bool IDtmActiveXControl_PrepareToRelease() override {
        m_Record->events.push_back("release " + ClassName());
        if (m_Record->refuse.count(ClassName()) != 0) {
            return false;
        }
        return clsViewBase::IDtmActiveXControl_PrepareToRelease();
    }
    void IPrivateGUI_SetLanguage(int32_t languageId) override {
        m_Record->events.push_back("language " + ClassName());
        clsViewBase::IPrivateGUI_SetLanguage(languageId);
    }
    std::string FunctionCallSeen;

private:
    std::shared_ptr<PageRecord> m_Record;
};

// A control made by ProgID that is no FDT view.
class PlainControl : public ui::UserControl {
public:
    PlainControl() : UserControl("ctlPlain") {}
};

std::string Dictionary(const std::string& keys, const std::string& functions) {
    return "<?xml version=\"1.0\"?><dictionary><parameters/><keys>" + keys + "</keys><DTMFunctions>" +
           functions + "</DTMFunctions></dictionary>";
}

const std::string EnglishKeys =
    "<entry key=\"func_offline\" text=\"Offline\"/>"
    "<entry key=\"func_measure\" text=\"Measure\"/>"
    "<entry key=\"func_measured_values\" text=\"Measured values\"/>"
    "<entry key=\"func_ident\" text=\"Identification\"/>"
    "<entry key=\"func_amp\" text=\"In &amp; &quot;out&quot; &lt;b&gt;\"/>"
    "<entry key=\"ctlNavigation_DevPar_Title\" text=\"Device parameters\"/>"
    "<entry key=\"ctlNavigation_DTMInfo_ConnectStateLabel\" text=\"Connected\"/>"
    "<entry key=\"ctlNavigation_DTMInfo_DisconnectStateLabel\" text=\"Not connected\"/>";
const std::string GermanKeys = "<entry key=\"func_offline\" text=\"Offline-Parametrierung\"/>"
                               "<entry key=\"func_measured_values\" text=\"Messwerte\"/>"
                               "<entry key=\"ctlNavigation_DevPar_Title\" text=\"Geraeteparameter\"/>";
const std::string Functions = "<entry key=\"func_ident\" label=\"Ident label\"/>"
                              "<entry key=\"func_label_only\" label=\"Label only\"/>"
                              "<entry key=\"func_doc\" path=\"Manual\\Tarvo3.pdf\"/>";

class NavigationViewTest : public ::testing::Test {
protected:
    NavigationViewTest() : kinds(ui::KindRegistry::WithBuiltins()), record(std::make_shared<PageRecord>()) {
        static std::atomic<int> counter{0};
        folder = std::filesystem::temp_directory_path() /
                 ("nav_view_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(folder / "Dictionary");
        WriteDictionary(1033, Dictionary(EnglishKeys, Functions));
        WriteDictionary(1031, Dictionary(GermanKeys, ""));

        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        dtm = dtm::DTMMain::Create();
        context = dtm->Context();
        context->Loop(&loop);
        context->InstallFolder(folder.string());
        context->Dictionary().Load(*context, "DTMDictionary");

        controls::RegisterNavigationControls(kinds, classes);
        controls::RegisterParameterControls(kinds, classes);
        views::RegisterNavigationView(classes, kinds);
        for (const dtm::NavTreeRow& row : dtm::DefaultTreeRows()) {
            RegisterPage(std::string(row.viewClass));
        }
        RegisterPage("ctlSeparator");
    }
    ~NavigationViewTest() override {
        for (const auto& view : opened) {
            view->Terminate();
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void RegisterPage(const std::string& className) {
        if (!className.empty()) {
            classes.Register(className, [this, className] {
                return std::make_shared<FakePage>(className, record, kinds);
            });
        }
    }
    void WriteDictionary(int languageId, const std::string& text) {
        std::ofstream(folder / "Dictionary" / ("DTMDictionary" + std::to_string(languageId) + ".xml"))
            << text;
    }
    std::string Call(int32_t functionId) {
        platform::runtime::FunctionCallHelper call;
        call.FunctionId(functionId);
        return call.BuildFunctionCall(*context);
    }
    std::shared_ptr<views::ctlNavigation> NewView() {
        auto view =
            std::dynamic_pointer_cast<views::ctlNavigation>(classes.Create("RX38T906_4_02.ctlNavigation"));
        opened.push_back(view);
        return view;
    }
    std::shared_ptr<views::ctlNavigation> Opened(int32_t functionId, const std::string& invokeId = "NAV-1") {
        auto view = NewView();
        EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, Call(functionId), dtm));
        return view;
    }
    static controls::NavTreeView& Tree(views::ctlNavigation& view) {
        return view.NavigationControl().NavigationPanes().devParameter().TreeView();
    }
    static std::string Caption(views::ctlNavigation& view, const std::string& key) {
        const controls::NavTreeNode* node = Tree(view).FindNode("key", key);
        return node ? node->Caption() : "<no node>";
    }
    static std::string SelectedKey(views::ctlNavigation& view) {
        const controls::NavTreeNode* node = Tree(view).SelectedNode();
        return node ? node->Key() : "";
    }
    static std::vector<std::shared_ptr<FakePage>> Pages(views::ctlNavigation& view) {
        std::vector<std::shared_ptr<FakePage>> pages;
        for (const auto& extender : view.NavigationControl().Views()) {
            pages.push_back(extender->ObjectAs<FakePage>());
        }
        return pages;
    }
    std::vector<std::string> Events(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& event : record->events) {
            if (event.rfind(prefix, 0) == 0) {
                out.push_back(event);
            }
        }
        return out;
    }
    static std::vector<dtm::TreeNodeInfo> Nodes(const std::string& tree) {
        platform::xml::XmlDocument document;
        EXPECT_TRUE(document.LoadXml(tree));
        return dtm::ReadTreeNodes(dtm::TreeRoot(document));
    }

    std::filesystem::path folder;
    ui::KindRegistry kinds;
    com::ClassRegistry classes;
    std::shared_ptr<PageRecord> record;
    platform::loop::ManualLoop loop;
    std::shared_ptr<dtm::DTMMain> dtm;
    std::shared_ptr<platform::runtime::DTMContext> context;
    std::vector<std::shared_ptr<views::ctlNavigation>> opened;
};

bool SameNodes(const std::vector<dtm::TreeNodeInfo>& a, const std::vector<dtm::TreeNodeInfo>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].level != b[i].level || a[i].key != b[i].key || a[i].caption != b[i].caption ||
            a[i].ctl != b[i].ctl || a[i].functionId != b[i].functionId || a[i].showFlag != b[i].showFlag ||
            a[i].enabledFlag != b[i].enabledFlag) {
            return false;
        }
    }
    return true;
}

// ---- creation and Init ------------------------------------------------------------------------------------

TEST_F(NavigationViewTest, NeverInitialisedViewAnswersTheDefaultTreeAndReleasesAtOnce) {
    auto view = NewView();
    const std::string tree = view->TreeStructure();
    EXPECT_EQ(tree.rfind("<?xml version=\"1.0\"?>", 0), 0u);
    EXPECT_TRUE(SameNodes(Nodes(tree), Nodes(dtm::DefaultTreeStructure())));
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_TRUE(view->IPrivateGUI_CloseGUI());
    // A tree put before Init has no function id to select and changes nothing.
    view->TreeStructure("<?xml version=\"1.0\"?>\r\n<treeview/>\r\n");
    EXPECT_EQ(view->TreeStructure(), tree);
}

TEST_F(NavigationViewTest, InitWithoutInvokeIdOrDtmRefusesAndRegistersNothing) {
    auto view = NewView();
    EXPECT_FALSE(view->IDtmActiveXControl_Init("", Call(4), dtm));
    EXPECT_FALSE(view->IDtmActiveXControl_Init("NAV-1", Call(4), nullptr));
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_TRUE(Events("init").empty());
    EXPECT_EQ(SelectedKey(*view), "");
}

struct OpenCase {
    int32_t functionId;
    std::string selectedKey;
    std::vector<std::string> pages; // class names in the control's order
};

class NavigationViewOpenTest : public NavigationViewTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(NavigationViewOpenTest, SelectsTheNodeOfTheFunctionIdAndInitialisesItsPages) {
    const OpenCase& c = GetParam();
    auto view = Opened(c.functionId, "NAV-1");
    EXPECT_EQ(SelectedKey(*view), c.selectedKey);
    EXPECT_EQ(view->InvokeId(), "NAV-1");
    EXPECT_EQ(context->GUIManager().GetGUI("NAV-1"),
              std::dynamic_pointer_cast<platform::runtime::IPrivateGUI>(view));
    // The frame opened the navigation view; the pages register as embedded.
    EXPECT_EQ(context->GUIManager().OpenMainGUIs(), 1);

    const auto pages = Pages(*view);
    ASSERT_EQ(pages.size(), c.pages.size());
    const auto& extenders = view->NavigationControl().Views();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ASSERT_TRUE(pages[i]) << i;
        EXPECT_EQ(pages[i]->ClassName(), c.pages[i]);
        const std::string name = extenders.Item(static_cast<int32_t>(i) + 1)->Name();
        EXPECT_EQ(pages[i]->InvokeId(), "NAV-1." + name + "$");
        EXPECT_NE(context->GUIManager().GetGUI(pages[i]->InvokeId()), nullptr);
    }
    EXPECT_EQ(Events("init").size(), c.pages.size());
}

INSTANTIATE_TEST_SUITE_P(
    FunctionIds, NavigationViewOpenTest,
    ::testing::Values(OpenCase{4, "Node5", {"ctlMeasProcDisplay"}},
                      // A folder shows its first child's view.
                      OpenCase{1, "Node0", {"ctlIdent"}}, OpenCase{10, "Node31", {"ctlAddress"}},
                      // "showAllChilds": the node's view, then its children's.
                      OpenCase{17, "Node15", {"ctlInput", "ctlInputCtrlPar", "ctlInputLimits"}}));

TEST_F(NavigationViewTest, UnparsableFunctionCallLoadsNoTreeAndInitialisesNoPage) {
    auto view = NewView();
    EXPECT_TRUE(view->IDtmActiveXControl_Init("NAV-1", "<no function call/>", dtm));
    EXPECT_EQ(view->TreeXml(), "");
    EXPECT_EQ(SelectedKey(*view), "");
    EXPECT_TRUE(Tree(*view).Nodes().empty());
    EXPECT_TRUE(Events("init").empty());
}

struct BlockCase {
    int32_t functionId;
    std::string page;
    std::string expected; // "BlockIndex/BlockType" at the page's Init; -7 = not set
};

class NavigationViewBlockTest : public NavigationViewTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(NavigationViewBlockTest, HandsThePageBlockDataAndTheFunctionCallOfItsNode) {
    const BlockCase& c = GetParam();
    auto view = Opened(c.functionId);
    const auto pages = Pages(*view);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->ClassName(), c.page);
    const std::string name = view->NavigationControl().Views().Item(1)->Name();
    EXPECT_EQ(Events("init"),
              std::vector<std::string>{"init " + c.page + " NAV-1." + name + "$ " + c.expected});
    EXPECT_EQ(pages[0]->FunctionCallSeen, Call(c.functionId));
}

INSTANTIATE_TEST_SUITE_P(DefaultTree, NavigationViewBlockTest,
                         ::testing::Values(BlockCase{54, "ctlInOutput", "2/4"},
                                           BlockCase{51, "ctlFuncAIValProc", "1/-7"},
                                           BlockCase{16, "ctlIdent", "-7/-7"},
                                           BlockCase{76, "ctlAlarmLimits", "3/4"}));

TEST_F(NavigationViewTest, ControlThatIsNoFdtViewGetsNothing) {
    classes.Register("ctlIdent", [] { return std::make_shared<PlainControl>(); });
    auto view = Opened(16);
    ASSERT_EQ(view->NavigationControl().Views().Count(), 1);
    EXPECT_TRUE(Events("init").empty());
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
}

// ---- captions and language
// ----------------------------------------------------------------------------------

TEST_F(NavigationViewTest, LanguageChangeRelabelsTheTreeKeepingNodeAndPage) {
    auto view = Opened(4);
    EXPECT_EQ(Caption(*view, "Node5"), "Measured values");
    EXPECT_EQ(view->NavigationControl().NavigationPanes().devParameter().Title(), "Device parameters");
    const auto page = Pages(*view).at(0);

    context->GUIManager().SetLanguage(1031);
    EXPECT_EQ(Caption(*view, "Node5"), "Messwerte");
    EXPECT_EQ(Caption(*view, "Node0"), "Offline-Parametrierung");
    EXPECT_EQ(view->NavigationControl().NavigationPanes().devParameter().Title(), "Geraeteparameter");
    EXPECT_EQ(SelectedKey(*view), "Node5");
    EXPECT_EQ(Pages(*view).at(0), page);
    EXPECT_EQ(Events("init").size(), 1u);
    EXPECT_EQ(Events("release").size(), 0u);
    EXPECT_EQ(Events("language"), std::vector<std::string>{"language ctlMeasProcDisplay"});
    // The kept text is the tree with its references.
    EXPECT_NE(view->TreeXml().find("$(func_measured_values)"), std::string::npos);
}

struct CaptionCase {
    std::string reference;
    std::string shown;
};

class NavigationViewCaptionTest : public NavigationViewTest,
                                  public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(NavigationViewCaptionTest, ResolvesKeysTextThenFunctionLabelElseKeepsTheReference) {
    auto view = Opened(4);
    view->TreeStructure("<?xml version=\"1.0\"?>\r\n<treeview><node key=\"NodeX\" caption=\"" +
                        GetParam().reference +
                        "\" ctl=\"RX38T906_4_02.ctlMeasProcDisplay\" functionId=\"4\" showFlag=\"showMe\"/>"
                        "</treeview>\r\n");
    EXPECT_EQ(Caption(*view, "NodeX"), GetParam().shown);
    EXPECT_EQ(SelectedKey(*view), "NodeX");
}

INSTANTIATE_TEST_SUITE_P(References, NavigationViewCaptionTest,
                         ::testing::Values(CaptionCase{"$(func_ident)", "Identification"},
                                           CaptionCase{"$(func_label_only)", "Label only"},
                                           CaptionCase{"$(func_unknown)", "$(func_unknown)"},
                                           // Markup characters of a text must not break the tree document.
                                           CaptionCase{"$(func_amp)", "In & \"out\" <b>"}));

// ---- the DTM state's tree
// -------------------------------------------------------------------------------------

TEST_F(NavigationViewTest, TreePushedByTheStateReachesTheOpenViewAndFollowsLaterLanguageChanges) {
    auto view = Opened(4);
    const auto page = Pages(*view).at(0);
    auto state = std::dynamic_pointer_cast<dtm::DTMState>(context->DTMState());
    ASSERT_TRUE(state);
    state->SetClassRegistry(&classes);

    // The first update starts from the tree of a navigation view made only to be asked.
    state->UpdateNavigationStructure(*context);
    ASSERT_FALSE(state->m_TreeStructure.empty());
    // Without an AI block the analog-input captions become empty.
    EXPECT_EQ(Caption(*view, "Node7"), "");
    EXPECT_EQ(Caption(*view, "Node5"), "Measured values");
    EXPECT_EQ(SelectedKey(*view), "Node5");
    EXPECT_EQ(Pages(*view).at(0), page);
    EXPECT_EQ(Events("init").size(), 1u);
    EXPECT_EQ(view->TreeXml(), state->m_TreeStructure);

    context->GUIManager().SetLanguage(1031);
    EXPECT_EQ(Caption(*view, "Node5"), "Messwerte");

    // A view opened now starts from the stored tree.
    auto second = Opened(1, "NAV-2");
    EXPECT_EQ(second->TreeXml(), state->m_TreeStructure);
    EXPECT_EQ(Caption(*second, "Node7"), "");
    EXPECT_EQ(Caption(*second, "Node0"), "Offline-Parametrierung");
}

// ---- pages and release
// -------------------------------------------------------------------------------------------

TEST_F(NavigationViewTest, SelectingAnotherNodeReleasesTheOldPageBeforeTheNewOneIsMade) {
    auto view = Opened(4);
    const std::string oldId = Pages(*view).at(0)->InvokeId();
    view->NavigationControl().UserSelectNode("Node12");
    EXPECT_EQ(record->events, (std::vector<std::string>{"init ctlMeasProcDisplay " + oldId + " -7/-7",
                                                        "release ctlMeasProcDisplay",
                                                        "init ctlIdent NAV-1.ctlIdent2$ -7/-7"}));
    EXPECT_EQ(context->GUIManager().GetGUI(oldId), nullptr);
    EXPECT_EQ(Pages(*view).at(0)->ClassName(), "ctlIdent");
}

TEST_F(NavigationViewTest, ReleaseAsksThePagesFirstThenUnregisters) {
    auto view = Opened(17);
    const auto pages = Pages(*view);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(Events("release"), (std::vector<std::string>{"release ctlInput", "release ctlInputCtrlPar",
                                                           "release ctlInputLimits"}));
    EXPECT_EQ(context->GUIManager().OpenGUIs(), 0);
    EXPECT_FALSE(view->IsInitialised());
    EXPECT_EQ(view->Dtm(), nullptr);
    EXPECT_FALSE(view->WindowShown());
    // The function call stays; the tree goes back to the kept text with its references.
    EXPECT_EQ(view->FunctionCall(), Call(17));
    EXPECT_EQ(view->TreeStructure(), view->TreeXml());
    // A second release has nothing to do.
    record->events.clear();
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_TRUE(record->events.empty());
}

TEST_F(NavigationViewTest, PageThatRefusesKeepsTheViewOpenAndTheLaterPagesUnasked) {
    auto view = Opened(17);
    record->refuse = {"ctlInput"};
    EXPECT_FALSE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(Events("release"), std::vector<std::string>{"release ctlInput"});
    EXPECT_TRUE(view->IsInitialised());
    EXPECT_NE(context->GUIManager().GetGUI("NAV-1"), nullptr);
    EXPECT_FALSE(view->IPrivateGUI_CloseGUI());

    record->refuse.clear();
    EXPECT_TRUE(view->IPrivateGUI_CloseGUI());
    EXPECT_EQ(context->GUIManager().GetGUI("NAV-1"), nullptr);
}

// ---- panes and headline
// ---------------------------------------------------------------------------------------------

std::shared_ptr<datamodel::clsDataElement> Element(const std::string& name) {
    auto element = std::make_shared<datamodel::clsDataElement>();
    element->Name = name;
    return element;
}

TEST_F(NavigationViewTest, DiagnosisSetsTheHeadlineState) {
    auto view = Opened(4);
    struct Case {
        Variant value;
        int32_t state;
    };
    const Case cases[] = {{Variant::ByteArray({0, 0, 0, 0}), 1},
                          {Variant::ByteArray({0, 0, 0x10, 0}), 8},
                          {Variant(), 0},
                          {Variant(int32_t{0}), 1},
                          {Variant(int32_t{2}), 8}};
    for (const Case& c : cases) {
        auto diagnosis = Element("PHYS/DIAGNOSIS");
        diagnosis->DeviceValue = c.value;
        view->IPrivateGUI_ParameterChanged(diagnosis, "");
        EXPECT_EQ(view->NavigationControl().StdHeadline().DeviceState(), c.state) << c.value.TypeName();
    }
}

TEST_F(NavigationViewTest, DeviceTextsGoToTheDeviceInformationPane) {
    auto view = Opened(4);
    auto tag = Element("PHYS/TAG_DESC");
    tag->TransientValue = Variant(std::string("FT-101"));
    auto serial = Element("PHYS/DEVICE_SER_NUM");
    serial->TransientValue = Variant(int32_t{4711});
    view->IPrivateGUI_ParameterChanged(tag, "");
    view->IPrivateGUI_ParameterChanged(serial, "");
    const controls::DevInfoPane& info = view->NavigationControl().NavigationPanes().devInfo();
    EXPECT_EQ(info.TagText(), "FT-101");
    EXPECT_EQ(info.SerialNoText(), "4711");
}

TEST_F(NavigationViewTest, DataSetStateFollowsModifiedFlagAndState) {
    auto view = Opened(4);
    controls::DtmInfoPane& pane = view->NavigationControl().NavigationPanes().dtmInfo();
    struct Case {
        int32_t modified;
        int32_t dataSetState;
        int32_t shownBefore;
        int32_t shown;
    };
    const Case cases[] = {{0, 0, 3, 0}, {0, 2, 0, 2}, {1, 3, 0, 3}, {1, 2, 1, 1}, {1, 0, 2, 2}};
    for (const Case& c : cases) {
        pane.DataState(c.shownBefore);
        // The data set's change announcement itself marks it modified; set the flag afterwards.
        context->Parameters().DataSetState(c.dataSetState);
        context->Parameters().DataSetModified(c.modified);
        view->IPrivateGUI_ParameterSetChanged();
        EXPECT_EQ(pane.DataState(), c.shown) << c.modified << "/" << c.dataSetState;
    }
    EXPECT_EQ(pane.ConnectState(), 1);
    EXPECT_EQ(pane.CurrentConnectStateLabel(), "Not connected");
}

// ---- toolbar
// --------------------------------------------------------------------------------------------------------

TEST_F(NavigationViewTest, ManualButtonOpensTheDocumentBelowTheInstallationFolder) {
    auto view = Opened(4);
    std::vector<std::string> opened;
    view->SetDocumentOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    for (int32_t button : {1, 3, 4, 5, 8, 9, 10}) {
        view->NavigationControl().UserToolbarButtonClick(button);
    }
    EXPECT_TRUE(opened.empty());

    const std::string install = context->InstallFolder();
    view->NavigationControl().UserToolbarButtonClick(6);
    EXPECT_EQ(opened, std::vector<std::string>{install + "/Manual/Tarvo3.pdf"});

    // Without the entry the folder itself; a path that climbs out of it is not opened.
    WriteDictionary(1033, Dictionary(EnglishKeys, ""));
    context->Dictionary().Load(*context, "DTMDictionary");
    view->NavigationControl().UserToolbarButtonClick(6);
    WriteDictionary(1033, Dictionary(EnglishKeys, "<entry key=\"func_doc\" path=\"..\\..\\etc\\passwd\"/>"));
    context->Dictionary().Load(*context, "DTMDictionary");
    view->NavigationControl().UserToolbarButtonClick(6);
    EXPECT_EQ(opened, (std::vector<std::string>{install + "/Manual/Tarvo3.pdf", install + "/"}));
}

} // namespace
