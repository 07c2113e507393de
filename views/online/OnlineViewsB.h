// The read-only online pages of the outputs and diagnosis overviews, their shared frame and their
// registration.
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/runtime/TransGrp.h"
#include "platform/ui/ControlKinds.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewInterfaces.h"
#include "views/framework/ViewSearch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace views {

class ctlCycle;
class ctlReadWrite;

// The frame of a page that only reads: its read/write control "ctlReadWrite1" (and, when the design has
// one, its cyclic-refresh control "ctlCycle1") ask the page for its request list through their events,
// and the page adds that list as reads. The page answers no write event, so a Write runs a group without
// any of its requests. The refresh state goes on to the navigation control that hosts the page.
class clsReadOnlyOnlinePage : public clsViewBase,
                              public NavigationSearch,
                              public IPrivateGUIReadWriteSaveLoad {
public:
    using TransGrpPtr = std::shared_ptr<platform::runtime::TransGrp>;

    // ---- IPrivateGUIReadWriteSaveLoad ------------------------------------------------------------------
    int32_t IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption() override { return 1; }
    // Starts a read through "ctlReadWrite1"; answers that control's False.
    bool IPrivateGUIReadWriteSaveLoad_ReadParameter() override;
    bool IPrivateGUIReadWriteSaveLoad_WriteParameter() override { return false; }

    // The page's request list in its order; a path ending in "/" names a whole record.
    virtual std::vector<std::string> RequestPaths(platform::runtime::DTMContext& context) const = 0;
    // Adds every path of the list that the parameter container holds to the group as a read, in order.
    // A path the container does not hold is skipped: the group cannot request a missing element.
    void AddViewRequests(platform::runtime::TransGrp& group);

protected:
    // What a page adds to the frame.
    struct PageOptions {
        // The design holds "ctlCycle1", whose events the page answers too.
        bool HasCycle = false;
        // After every change of the data set all parameter controls go back to a single-value display,
        // whatever control type the link gave them from their elements.
        bool MarksParameterControls = false;
        // The label whose caption gets the AI block's channel text at every language step (empty: none).
        std::string AIRowLabel;
    };
    clsReadOnlyOnlinePage(std::string className, PageOptions options);

    void InitLanguageDependedControls(int32_t languageId) override;
    void ForwardParameterSetChanged() override;

    ctlCycle* Cycle() const;
    ctlReadWrite* ReadWrite() const;

    // What the pages with a cyclic refresh do for IPrivateGUICycle.
    void SetCyclicRefresh(int32_t mode);
    void SetCycleTime(int32_t milliseconds);

    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return ClassName() + "_"; }
    std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const override {
        return GetDTMContext();
    }

private:
    void MarkParameterControls();
    void AppendAIChannelText();
    void ctlCycle1_OnAddRequests(const TransGrpPtr& group);
    void ctlReadWrite1_OnAddReadRequests(const TransGrpPtr& group);
    void ctlCycle1_OnCycleClick(int16_t newCyclicRefresh);

    PageOptions m_Options;
    // The AI row label's caption as designed: each language step starts from it, so that a caption the
    // dictionary does not replace does not collect the channel text once per step.
    std::string m_AIRowDesignCaption;
};

// Registers the classes and control kinds "RX38T906_4_02.ctlMeasOutOView", "RX38T906_4_02.ctlDiagOView"
// and "RX38T906_4_02.ctlDiagBlockInfo". Registering again replaces the earlier entries.
void RegisterOnlineViewsB(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
