// ctlProfilViewDyn: the tabbed block view, all blocks of the device on one surface, one page at a time.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ControlKinds.h"
#include "platform/xml/XmlNode.h"
#include "views/framework/ControlResize.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace views {

// What the block view needs of the scrolling pane "ctlScrollPane" it hosts its pages in; the pane's inner
// user control implements it. A pane without it makes every page change fail with Type mismatch (13).
class IScrollPane {
public:
    virtual ~IScrollPane() = default;
    // Creates a child control by ProgID under the name and returns its control on the pane (hidden; the
    // caller shows it). Errors of the creation (unknown ProgID, name in use) reach the caller.
    virtual platform::ui::Control& AddControl(const std::string& progId, const std::string& name) = 0;
    // Removes the child of that name; 730 when there is none.
    virtual void RemoveControl(const std::string& name) = 0;
};

// The view of function 12. The tab strip names the blocks from one of two dictionary lists of tab keys (the
// manufacturer list when "PHYS/IDENT_NUMBER_SELECTOR" is not 0, else the profile list); selecting a tab hosts
// that block's page in the pane, initialised as an embedded view "<id>.<control name><block number>$".
// The status strip "ctlStatus" is initialised and released by the base's walk over embedded views.
class ctlProfilViewDyn : public clsViewBase, public IPrivateNavigation {
public:
    static constexpr std::string_view ClassNameText = "ctlProfilViewDyn";

    // Block kinds (ProfibusBlockFlags) of the page control names; -1 for a name without page.
    static constexpr int32_t NoPageKind = -1;

    ctlProfilViewDyn();
    // From a design text and the caller's kind registry (tests); `kinds` must outlive the view.
    ctlProfilViewDyn(std::string_view designText, const platform::ui::KindRegistry& kinds);

    // Splits a tab key before its last digit: the control name, and the block number from that digit on
    // (0 for a key without digit). Raises Type mismatch (13) when the rest is no number.
    static void GetControlNameFromTabKey(const std::string& tabKey, std::string& controlName,
                                         int16_t& blockNumber);
    // The block kind of a page control name, NoPageKind for any other name.
    static int32_t GetBlockTypeFromControlName(std::string_view controlName);
    // The name under which the pane holds the page of a block kind ("PB", "TB", "FB_AI", "FB_TOT"); "" else.
    static std::string PaneNameOfKind(int32_t blockKind);

    // The control of the page now hosted in the pane; null before the first page was shown. A release of
    // the view does not clear it.
    const std::shared_ptr<platform::ui::Control>& CurrentPage() const { return m_CurrentPage; }
    // The Index of the tab whose page was shown last; 0 at creation.
    int16_t CurrentTabIndex() const { return m_CurrentTabIndex; }

    // ---- IPrivateNavigation ------------------------------------------------------------------------------
    // Adds the physical, transducer and AI search pages ("Physical", "Transducer", "Function") to the pane;
    // they are never initialised through Init.
    void IPrivateNavigation_InitControl(const platform::com::Variant& data) override;
    // The parameter controls of the view and of its nested views, in collection order.
    platform::com::Collection<std::shared_ptr<platform::com::Object>>
    IPrivateNavigation_GetParameters(const std::string& ctlName) override;

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void ForwardParameterSetChanged() override;

    void UserControl_Initialize() override;
    void UserControl_Resize() override;

private:
    void WireEvents();
    platform::ui::TabStrip& Strip() const;
    IScrollPane& Pane() const;

    std::string GetTabList(int16_t& selector);
    void BuildTabs(std::string& tabList);
    void SetTabCaptions();
    std::string TabStrip_BuildCaption(const platform::xml::XmlNode& keysNode, const std::string& tabKey);
    void TabStrip_Click();
    void HelpButton_Click();
    // The channel element of the AI or totalizer block n, or null (other kinds, no such element).
    platform::runtime::ElementPtr ChannelElement(int32_t blockKind, int16_t blockNumber) const;
    // The 16-bit transient value of the identification-number selector.
    int16_t SelectorValue(const platform::runtime::ElementPtr& selector) const;

    std::shared_ptr<platform::ui::Control> m_CurrentPage;
    int16_t m_CurrentTabIndex = 0;
    std::optional<clsCtlResize> m_CtlResize;
};

// Registers "RX38T906_4_02.ctlProfilViewDyn" and its control kind. Registering again replaces the entries.
void RegisterBlockView(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
