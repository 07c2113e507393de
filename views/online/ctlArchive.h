// ctlArchive: the trend page of mass and volume flow, described to the archive control that records them.
#pragma once

#include "platform/controls/ArchiveCurve.h"
#include "platform/runtime/RuntimeFwd.h"
#include "views/framework/ControlResize.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewInterfaces.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::controls {
class ctlDTMArchive;
} // namespace platform::controls

namespace views {

// The page hands the archive control ("ctlDTMArchive") its curves, the runtime context and the
// instance's archive object (DTMState.Archive, which outlives the page), keeps the curves' captions and
// unit texts in line with the language and the data set, and switches the recording: on when the page
// opens and whenever the host asks through IPrivateGUICycle. The archive control's recording state is
// passed on to the cycle setting of a hosting navigation view. The archive control keeps its margins to
// the page's right and bottom edges.
class ctlArchive : public clsViewBase, public IPrivateGUICycle {
public:
    static constexpr const char* ClassNameText = "ctlArchive";

    // One curve the page builds: its value, limit and record paths and its curve number.
    struct CurveRow {
        std::string_view valuePath;
        std::string_view highLimitPath;
        std::string_view lowLimitPath;
        std::string_view recordPath;
        int32_t curveNumber;
    };
    // Mass flow first, volume flow second; curves beyond these are created and dropped.
    static const std::array<CurveRow, 2> CurveRows;

    ctlArchive();
    ~ctlArchive() override;

    // ---- IPrivateGUICycle ------------------------------------------------------------------------------
    // 1 starts the recording, any other mode stops it.
    void IPrivateGUICycle_SetCyclicRefresh(int32_t mode) override;
    void IPrivateGUICycle_SetCycleTime(int32_t milliseconds) override;

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void ForwardParameterSetChanged() override;
    void EnableControls(bool enable) override;
    void UserControl_Resize() override;

private:
    platform::controls::ctlDTMArchive& Archive() const;
    // Builds the curves and hands them, the context and the archive object to the archive control.
    void InitArchive();
    // Caption and unit text from the value element: of every curve, or (with an element) only of the
    // curve whose value element is that very element.
    void UpdateCurves(const platform::runtime::ElementPtr& element);
    void ArchiveCycleStateChanged(int16_t state);

    std::unique_ptr<clsCtlResize> m_Resize;
    std::size_t m_CycleStateConnection = 0;
};

} // namespace views
