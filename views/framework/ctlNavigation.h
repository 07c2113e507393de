// ctlNavigation: the navigation view of the frame's functions 1 to 10, the glue around the navigation
// control.
#pragma once

#include "dtm/DTMState.h"
#include "platform/com/ClassRegistry.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Event.h"
#include "views/framework/ViewBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::controls {
class ctlNavigation;
} // namespace platform::controls

namespace views {

// The view that hosts the navigation control "ctlNavigation1". It hands the control the navigation tree with
// its caption references resolved from the dictionary, selects the node of the function id it was opened
// for, initialises every page the control creates (invoke id "<own id>.<control name>$", the function call
// of the node, block index and block type of the node) and releases them again, and keeps headline and panes
// up to date with device data, data-set state, connection state and the dictionary texts.
//
// The tree text it keeps (TreeXml) is the text with its references, so each language change resolves it
// anew. A function call that does not parse leaves the tree unloaded and the pages uninitialised. Its
// release asks every hosted page first; one refusal makes the release answer false (the view then stays
// registered). It writes no trace line but the one of the Help button.
class ctlNavigation : public clsViewBase, public dtm::INavigationTreeStructure {
public:
    static constexpr const char* ClassNameText = "ctlNavigation";

    // Loads the embedded design with these kinds (they must hold the navigation and parameter controls and
    // outlive the view).
    explicit ctlNavigation(const platform::ui::KindRegistry& kinds = platform::ui::KindRegistry::Instance());
    ~ctlNavigation() override;

    // ---- INavigationTreeStructure ---------------------------------------------------------------------
    // The tree's current text; before any load the design's default tree (no Init needed).
    std::string TreeStructure() const override;
    // Resolves the caption references of xml and loads it with the node of the view's own function id
    // selected. Does nothing while the view has no DTM or its function call does not parse.
    void TreeStructure(const std::string& xml) override;

    // Keeps the function call across a release (the base empties it), as this view's later tree puts rely
    // on it.
    bool IDtmActiveXControl_PrepareToRelease() override;

    // The tree text kept from the last load ("" until the first).
    const std::string& TreeXml() const { return m_TreeXml; }
    platform::controls::ctlNavigation& NavigationControl() const { return *m_Navigation; }

    // Opens a document for the Manual button; datamodel::ShellOpen unless set (hosts and tests).
    using DocumentOpener = std::function<bool(const std::string& path)>;
    void SetDocumentOpener(DocumentOpener opener) { m_OpenDocument = std::move(opener); }

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void ForwardParameterSetChanged() override;
    void UserControl_Resize() override;

private:
    void InitHeadlineAndTree();
    void UpdatePaneTexts();
    // element may be null: then only data state and connection state are refreshed.
    void UpdateDeviceInfo(const platform::runtime::ElementPtr& element);
    std::string ResolveCaptions(const std::string& xml) const;
    // True for no control or one that is no FDT view, else the view's PrepareToRelease.
    bool CanReleaseView(const std::shared_ptr<platform::ui::Extender>& view);

    void OnViewCreated(const std::shared_ptr<platform::ui::Extender>& view, int32_t functionId);
    void OnToolbarButtonClick(int32_t button);

    std::shared_ptr<platform::controls::ctlNavigation> m_Navigation;
    platform::ui::Event<const std::shared_ptr<platform::ui::Extender>&, int32_t>::Connection m_ViewCreated =
        0;
    platform::ui::Event<const std::shared_ptr<platform::ui::Extender>&>::Connection m_ViewReleasing = 0;
    platform::ui::Event<std::string&>::Connection m_GetSeparatorProgId = 0;
    platform::ui::Event<int32_t>::Connection m_ToolbarButtonClick = 0;
    std::string m_TreeXml;
    DocumentOpener m_OpenDocument;
};

// Registers the view under "RX38T906_4_02.ctlNavigation"; its instances load their design with `kinds`,
// which must outlive them. No kind is registered: the kind "ctlNavigation" is the navigation control's.
void RegisterNavigationView(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
