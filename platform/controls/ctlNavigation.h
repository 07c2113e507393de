// ctlNavigation: the navigation control: headline, toolbar, panes with the function tree, hosted views.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/controls/NavigationPanes.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Event.h"
#include "platform/ui/UserControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

// A rectangle in the control's twips.
struct NavRect {
    float left = 0, top = 0, width = 0, height = 0;
    bool Contains(float x, float y) const {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    bool operator==(const NavRect&) const = default;
};

// The navigation control. It shows the tree of the device-parameter pane and hosts the views of the
// selected node, which it creates by their ProgID (the node's "ctl") through the class registry:
// - "showMe": the node's own view; a folder without "ctl" shows none.
// - "showFirstChild": the node's own view when it has one, else what its first child shows.
// - "showAllChilds": the node's own view, then the view of each child that has one, stacked, with a
//   separator (ProgID from GetSeparatorProgId; none when the handler leaves it empty) before each
//   view but the first.
// Whenever the tree or its selection changes, the views to show are worked out again; when they are
// the same ProgIDs for the same function ids as those hosted (a tree put that changes captions only),
// the hosted views stay as they are. Otherwise each hosted view is announced by ViewReleasing and
// removed, then the new ones are created (hidden, initialised, in Views), announced by ViewCreated
// and shown. A ProgID that cannot be created, or whose object is no user control, leaves a trace line
// and no view; the other views are still made.
class ctlNavigation : public ui::UserControl, public IHasNavigationPanes {
public:
    static constexpr int32_t ToolbarButtonCount = 10;

    ctlNavigation();
    ~ctlNavigation() override;

    // The design-time settings ReadProperties reads ("treestructure", the panes', the toolbar's, the
    // cycle's and the headline's "stdheadline." keys, and a few kept only for saving).
    static std::vector<ui::PropertySpec> DesignKeys();

    // Where hosted views and separators are created; the process-wide registry unless set. Not owned.
    void SetClassRegistry(const com::ClassRegistry* classes) { m_Classes = classes; }

    // The view controls created and not yet released, in creation order, keyed by control name.
    const com::Collection<std::shared_ptr<ui::Extender>>& Views() const { return m_Views; }
    NavPanes& NavigationPanes() override { return m_Panes; }
    const NavPanes& NavigationPanes() const { return m_Panes; }
    // The headline shown at the top; its settings come from the "stdheadline." design keys.
    ctlHeadline& StdHeadline() { return *m_Headline; }

    // Toolbar buttons 1 to 10; other numbers raise 381.
    const std::string& ToolbarButtonToolTip(int32_t button) const;
    void ToolbarButtonToolTip(int32_t button, std::string text);
    bool ToolbarButtonVisible(int32_t button) const;
    void ToolbarButtonVisible(int32_t button, bool visible);

    // ---- layout (twips in the control) ----------------------------------------------------------------
    NavRect HeadlineRect() const;
    NavRect ToolbarButtonRect(int32_t button) const;
    NavRect PaneRect(int32_t pane) const; // 1 devInfo, 2 devParameter, 3 dtmInfo; empty when hidden
    NavRect TreeNodeRect(const NavTreeNode& node) const;
    // The area the hosted views fill.
    NavRect ViewArea() const;

    // ---- user input (the renderer or a test driver) ----------------------------------------------------
    // A click on a toolbar button: ToolbarButtonClick for a visible button; nothing otherwise.
    void UserToolbarButtonClick(int32_t button);
    // A click on a tree node (by its "key"): selects it when it is enabled.
    void UserSelectNode(std::string_view key);
    // A click at a point: a toolbar button or a tree node there gets the click.
    void UserClickAt(float x, float y);

    // After a view control has been created and put in Views (its extender; the node's function id).
    ui::Event<const std::shared_ptr<ui::Extender>&, int32_t> ViewCreated;
    // Before a view control goes away; the control learns nothing of the handler's answer.
    ui::Event<const std::shared_ptr<ui::Extender>&> ViewReleasing;
    // Before a separator is inserted; the handler fills in the separator's ProgID.
    ui::Event<std::string&> GetSeparatorProgId;
    // A toolbar button was clicked (1 to 10).
    ui::Event<int32_t> ToolbarButtonClick;

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const com::PropertyBag& bag) override;
    void UserControl_WriteProperties(com::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_Paint(ui::DisplayList& canvas) override;
    void UserControl_Terminate() override;

private:
    // One view to show: what to create and for which node.
    struct PlannedView {
        std::string progId;
        int32_t functionId = 0;
        std::string caption;
        bool operator==(const PlannedView& other) const {
            return progId == other.progId && functionId == other.functionId;
        }
    };
    struct HostedView {
        PlannedView plan;
        std::shared_ptr<ui::Extender> view;      // null when it could not be created
        std::shared_ptr<ui::Extender> separator; // the separator above it, if any
    };

    static std::size_t ButtonSlot(int32_t button);
    static void Plan(const NavTreeNode* node, std::vector<PlannedView>& out);
    void Arrange();
    void ArrangeOnce();
    void ReleaseViews();
    std::shared_ptr<ui::Extender> CreateControl(const std::string& progId);
    void RemoveControl(const std::shared_ptr<ui::Extender>& control);
    void LayoutViews();
    void Repaint();
    void ApplyDefaults();

    const com::ClassRegistry* m_Classes = nullptr;
    NavPanes m_Panes;
    std::shared_ptr<ctlHeadline> m_Headline;
    std::shared_ptr<ui::Extender> m_HeadlineExtender;
    com::Collection<std::shared_ptr<ui::Extender>> m_Views;
    std::vector<HostedView> m_Hosted;
    std::array<std::string, ToolbarButtonCount> m_ButtonToolTips;
    std::array<bool, ToolbarButtonCount> m_ButtonVisible{};
    com::PropertyBag m_OtherSettings; // design settings kept for saving, without behaviour here
    int32_t m_NextControlNumber = 1;
    bool m_Arranging = false;
    bool m_ArrangeAgain = false;
    bool m_Terminating = false;
};

} // namespace platform::controls
