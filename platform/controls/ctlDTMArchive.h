// ctlDTMArchive: the archive control: records its curves' values cyclically and draws their trend.
#pragma once

#include "platform/controls/ArchiveCurve.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/loop/EventLoop.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Event.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {

// The archive control. The page hands it the runtime context, its curves and the instance's archive
// object (Init); Start and Stop switch the recording, which raises CycleStateChanged (1 on, 0 off).
// While recording, every CycleTime milliseconds the control reads the curves' element lists (or their
// value elements) from the device through a cyclic transaction group and, when the read has finished
// successfully, stores each recorded curve's value in the archive object. Without communication (no
// channel, no connection) it stores the values the data set holds at the tick. A read still running at
// the next tick makes that tick pass; a failed read stores nothing. A curve is recorded when it is
// enabled and counts in the archive object's mask.
class ctlDTMArchive : public ui::UserControl {
public:
    // The dispatch ids the archive page knows the members by.
    static constexpr int32_t dispidPropertyColumnVisible = 0x68030002;
    static constexpr int32_t dispidLegendVisible = 0x68030003;
    static constexpr int32_t dispidCurveCount = 0x68030015;
    static constexpr int32_t dispidCycleTime = 0x68030018;
    static constexpr int32_t dispidInit = 0x6003000B;
    static constexpr int32_t dispidSetLanguage = 0x6003000C;
    static constexpr int32_t dispidExit = 0x6003000D;
    static constexpr int32_t dispidParameterChanged = 0x6003000E;
    static constexpr int32_t dispidParameterSetChanged = 0x6003000F;
    static constexpr int32_t dispidEnableControls = 0x60030010;
    static constexpr int32_t dispidCurves = 0x60030011;
    static constexpr int32_t dispidStart = 0x60030012;
    static constexpr int32_t dispidStop = 0x60030020;

    using TransGrpFactory = std::function<std::shared_ptr<runtime::TransGrp>()>;

    ctlDTMArchive();
    ~ctlDTMArchive() override;

    // The design-time settings ReadProperties reads.
    static std::vector<ui::PropertySpec> DesignKeys();

    // ---- design settings ----------------------------------------------------------------------------------
    // Negative counts raise 380.
    int16_t CurveCount() const { return m_CurveCount; }
    void CurveCount(int16_t count);
    // Milliseconds between two samples; 0 or less raises 380. A change while recording restarts the cycle.
    int32_t CycleTime() const { return m_CycleTime; }
    void CycleTime(int32_t ms);
    // The column of curve properties beside the trend, and the legend above it.
    bool PropertyColumnVisible() const { return m_PropertyColumnVisible; }
    void PropertyColumnVisible(bool visible);
    bool LegendVisible() const { return m_LegendVisible; }
    void LegendVisible(bool visible);
    bool CycleFrameVisible() const { return m_CycleFrameVisible; }
    bool UpdateActRanges() const { return m_UpdateActRanges; }
    float MinWidth() const { return m_MinWidth; }
    float MinHeight() const { return m_MinHeight; }
    float PropColWidth() const { return m_PropColWidth; }
    float TrendVertScWidthFactor() const { return m_TrendVertScWidthFactor; }

    // ---- the page's calls
    // ----------------------------------------------------------------------------------- Takes the context
    // (held weakly), a copy of the curve collection (sharing the curves) and the archive object; a null
    // archive object gives the control one of its own.
    void Init(const std::shared_ptr<runtime::DTMContext>& context, const ArchiveCurves& curves,
              const std::shared_ptr<ArchiveObject>& archive);
    void SetLanguage(int32_t languageId);
    int32_t LanguageId() const { return m_LanguageId; }
    // Stops the recording and lets go of the context and the transaction group; the curves and the
    // archive object stay. Idempotent.
    void Exit();
    void ParameterChanged(const runtime::ElementPtr& element);
    void ParameterSetChanged();
    void EnableControls(bool enable);
    bool ControlsEnabled() const { return m_ControlsEnabled; }
    // The collection handed to Init.
    ArchiveCurves& Curves() { return m_Curves; }
    const ArchiveCurves& Curves() const { return m_Curves; }
    void Start();
    void Stop();
    bool Recording() const { return m_Recording; }

    const std::shared_ptr<ArchiveObject>& Archive() const { return m_Archive; }
    bool IsCurveRecorded(const ArchiveCurve& curve) const;
    // How the transaction group is made (the runtime's by default).
    void SetTransGrpFactory(TransGrpFactory factory) { m_TransGrpFactory = std::move(factory); }

    // The recording state: 1 started, 0 stopped.
    ui::Event<int16_t> CycleStateChanged;

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const com::PropertyBag& bag) override;
    void UserControl_WriteProperties(com::PropertyBag& bag) override;
    void UserControl_Resize() override { Refresh(); }
    void UserControl_Paint(ui::DisplayList& canvas) override;
    void UserControl_Terminate() override { Exit(); }

private:
    class ReadSink;
    friend class ReadSink;

    loop::EventLoop* Loop() const;
    void StartTimer();
    void Tick();
    void AddRequests();
    void OnReadFinished(const std::string& invokeId, const com::Variant& result);
    void TakeSample();
    void RaiseState(int16_t state);

    int16_t m_CurveCount = 2;
    int32_t m_CycleTime = 1000;
    bool m_PropertyColumnVisible = true;
    bool m_LegendVisible = true;
    bool m_CycleFrameVisible = true;
    bool m_UpdateActRanges = true;
    float m_MinWidth = 9135;
    float m_MinHeight = 6675;
    float m_PropColWidth = 2300;
    float m_TrendVertScWidthFactor = 1.3F;

    std::weak_ptr<runtime::DTMContext> m_Context;
    ArchiveCurves m_Curves;
    std::shared_ptr<ArchiveObject> m_Archive;
    int32_t m_LanguageId = 0;
    bool m_ControlsEnabled = true;
    bool m_Recording = false;
    bool m_ReadPending = false;
    loop::EventLoop* m_Loop = nullptr; // the loop the timer runs on; not owned
    std::shared_ptr<loop::Timer> m_Timer;
    std::shared_ptr<runtime::TransGrp> m_Group;
    std::shared_ptr<ReadSink> m_Sink;
    TransGrpFactory m_TransGrpFactory;
};

} // namespace platform::controls
