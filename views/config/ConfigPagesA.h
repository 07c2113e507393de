// ConfigPagesA: the identification, input and profile block pages, their common bases and registration.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewSearch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace views {

// A page of the offline parameterisation tree that shows a fixed set of parameters: everything is the
// view base's, the link only goes online. The tags name the physical block and transducer block 1
// directly, so no block index is ever substituted and no label shows a relative index. A jump may take
// the function manager's pending control path. The page has no resize handling: its controls keep their
// design places whatever size the host gives it.
class clsFixedParameterPage : public clsViewBase, public NavigationSearch {
public:
    explicit clsFixedParameterPage(std::string className);

protected:
    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return ClassName() + "_"; }
    std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const override {
        return GetDTMContext();
    }
};

// A tab page of the tabbed block view: one column of parameter rows of one profile block, each label
// preceded by the parameter's relative index. The block-bound pages (blockIndexTag not empty) take the
// block from BlockIndex, copied into the link once in InitControls, and persist it as "BlockIndex"
// (default 1, not written when 1). Every resize widens every control by the width change except the
// block-index row, then makes the page exactly as tall as its lowest control, which the hosting pane
// reads for its scroll range. A jump follows only paths handed in by the block view, never the pending
// path, and scrolls a hosting pane to the control found.
class clsProfileBlockPage : public clsViewBase, public NavigationSearch {
public:
    // blockIndexTag: the tag of the block-index row as the design stores it; empty for a page of a block
    // without block number (the physical block).
    clsProfileBlockPage(std::string className, std::string blockIndexTag);

    const std::string& BlockIndexTag() const { return m_BlockIndexTag; }

protected:
    void UserControl_InitProperties() override;
    void UserControl_Resize() override;

    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return ClassName() + "_"; }
    void NavigationShown(platform::ui::Control* found) override;

private:
    bool IsBlockIndexRow(const platform::ui::Control& control) const;
    void RecordSize();

    std::string m_BlockIndexTag;
    // The size as last handled, in whole twips.
    int32_t m_LastWidth = 0;
    int32_t m_LastHeight = 0;
};

// Registers "RX38T906_4_02." + class name with its control kind for ctlIdent, ctlInput, ctlInputLimits,
// ctlProfilPhysicalBlock, ctlProfilTBFlowVarAr and ctlProfilFunctionBlockTOT. Registering again replaces
// the earlier entries.
void RegisterConfigPagesA(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
