#include "platform/controls/ctlDTMArchive.h"

#include "platform/com/ComError.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/TransactionGroup.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiTrace.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace platform::controls {

namespace {

constexpr float Inset = 60;
constexpr float BaseScaleWidth = 600;
constexpr std::array<ui::OleColor, 3> CurveColors = {ui::RgbColor(0, 0, 192), ui::RgbColor(192, 0, 0),
                                                     ui::RgbColor(0, 128, 0)};
constexpr ui::OleColor OtherCurveColor = ui::RgbColor(64, 64, 64);
constexpr ui::OleColor LimitColor = ui::RgbColor(160, 160, 160);

ui::OleColor ColorOf(const ArchiveCurve& curve) {
    const int32_t number = curve.CurveNumber();
    return number >= 0 && number < static_cast<int32_t>(CurveColors.size())
               ? CurveColors[static_cast<std::size_t>(number)]
               : OtherCurveColor;
}

std::string KeyOf(const ArchiveCurve& curve) {
    return curve.ValueElement() ? curve.ValueElement()->IPrivateDataElement_Name() : std::string();
}

// The element's transient value as a number; nullopt for Empty, Null and anything not numeric.
std::optional<double> NumberOf(const runtime::ElementPtr& element) {
    if (!element) {
        return std::nullopt;
    }
    const com::Variant value = element->IPrivateDataElement_TransientValue();
    if (value.IsEmpty() || value.IsNull() || value.IsArray() || value.IsObject() || !com::IsNumeric(value)) {
        return std::nullopt;
    }
    return com::CDbl(value);
}

} // namespace

// Receives the completion of the cyclic read; it outlives nothing of the control (the group holds it
// weakly, the control owns it and cuts the link when it goes).
class ctlDTMArchive::ReadSink : public runtime::IPrivateProcess {
public:
    explicit ReadSink(ctlDTMArchive* owner) : m_Owner(owner) {}
    void Detach() { m_Owner = nullptr; }

    void IPrivateProcess_OnProcessProgress(const std::string&, const com::Variant&) override {}
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId, const com::Variant& result) override {
        if (m_Owner != nullptr) {
            ctlDTMArchive* owner = m_Owner;
            ui::GuardedCall([] { return std::string("ctlDTMArchive-OnProcessFinished"); },
                            [&] { owner->OnReadFinished(invokeId, result); });
        }
    }

private:
    ctlDTMArchive* m_Owner;
};

ctlDTMArchive::ctlDTMArchive()
    : UserControl("ctlDTMArchive"), m_Archive(std::make_shared<ArchiveObject>()),
      m_Sink(std::make_shared<ReadSink>(this)), m_TransGrpFactory([] { return runtime::NewTransGrp(); }) {}

ctlDTMArchive::~ctlDTMArchive() {
    m_Sink->Detach();
    if (m_Timer) {
        m_Timer->SetEnabled(false);
    }
}

// ---- settings ------------------------------------------------------------------------------------------

std::vector<ui::PropertySpec> ctlDTMArchive::DesignKeys() {
    using ui::DesignKey;
    using ui::PropType;
    return {
        DesignKey("minheight", PropType::Single),    DesignKey("minwidth", PropType::Single),
        DesignKey("curvecount", PropType::Integer),  DesignKey("updateactranges", PropType::Boolean),
        DesignKey("propcolwidth", PropType::Single), DesignKey("trendvertscwidthfactor", PropType::Single),
        DesignKey("cycletime", PropType::Long),      DesignKey("cycleframevisible", PropType::Boolean)};
}

void ctlDTMArchive::CurveCount(int16_t count) {
    if (count < 0) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "ctlDTMArchive");
    }
    m_CurveCount = count;
}

void ctlDTMArchive::CycleTime(int32_t ms) {
    if (ms <= 0) {
        throw com::ComError(ui::errInvalidPropertyValue, "Invalid property value", "ctlDTMArchive");
    }
    m_CycleTime = ms;
    if (m_Timer) {
        m_Timer->SetInterval(ms);
    }
}

void ctlDTMArchive::PropertyColumnVisible(bool visible) {
    if (visible != m_PropertyColumnVisible) {
        m_PropertyColumnVisible = visible;
        Refresh();
    }
}

void ctlDTMArchive::LegendVisible(bool visible) {
    if (visible != m_LegendVisible) {
        m_LegendVisible = visible;
        Refresh();
    }
}

void ctlDTMArchive::UserControl_InitProperties() {
    m_CurveCount = 2;
    m_CycleTime = 1000;
}

void ctlDTMArchive::UserControl_ReadProperties(const com::PropertyBag& bag) {
    m_MinHeight = com::CSng(bag.ReadProperty("minheight", 6675.0F));
    m_MinWidth = com::CSng(bag.ReadProperty("minwidth", 9135.0F));
    CurveCount(com::CInt(bag.ReadProperty("curvecount", int16_t{2})));
    m_UpdateActRanges = com::CBool(bag.ReadProperty("updateactranges", true));
    m_PropColWidth = com::CSng(bag.ReadProperty("propcolwidth", 2300.0F));
    m_TrendVertScWidthFactor = com::CSng(bag.ReadProperty("trendvertscwidthfactor", 1.3F));
    CycleTime(com::CLng(bag.ReadProperty("cycletime", int32_t{1000})));
    m_CycleFrameVisible = com::CBool(bag.ReadProperty("cycleframevisible", true));
}

void ctlDTMArchive::UserControl_WriteProperties(com::PropertyBag& bag) {
    bag.WriteProperty("minheight", m_MinHeight, 6675.0F);
    bag.WriteProperty("minwidth", m_MinWidth, 9135.0F);
    bag.WriteProperty("curvecount", m_CurveCount, int16_t{2});
    bag.WriteProperty("updateactranges", m_UpdateActRanges, true);
    bag.WriteProperty("propcolwidth", m_PropColWidth, 2300.0F);
    bag.WriteProperty("trendvertscwidthfactor", m_TrendVertScWidthFactor, 1.3F);
    bag.WriteProperty("cycletime", m_CycleTime, int32_t{1000});
    bag.WriteProperty("cycleframevisible", m_CycleFrameVisible, true);
}

// ---- the page's calls ----------------------------------------------------------------------------------

void ctlDTMArchive::Init(const std::shared_ptr<runtime::DTMContext>& context, const ArchiveCurves& curves,
                         const std::shared_ptr<ArchiveObject>& archive) {
    m_Context = context;
    m_Curves = curves;
    m_Archive = archive ? archive : std::make_shared<ArchiveObject>();
    Refresh();
}

void ctlDTMArchive::SetLanguage(int32_t languageId) {
    m_LanguageId = languageId;
    Refresh();
}

void ctlDTMArchive::Exit() {
    Stop();
    if (m_Group) {
        m_Group->Exit();
        m_Group.reset();
    }
    m_ReadPending = false;
    m_Context.reset();
}

void ctlDTMArchive::ParameterChanged(const runtime::ElementPtr& element) {
    if (!element) {
        return;
    }
    for (const ArchiveCurvePtr& curve : m_Curves) {
        if (curve->ValueElement() == element || curve->HighLimitElement() == element ||
            curve->LowLimitElement() == element) {
            Refresh();
            return;
        }
    }
}

void ctlDTMArchive::ParameterSetChanged() {
    Refresh();
}

void ctlDTMArchive::EnableControls(bool enable) {
    m_ControlsEnabled = enable;
}

bool ctlDTMArchive::IsCurveRecorded(const ArchiveCurve& curve) const {
    return curve.Enabled() && m_Archive->IsCurveChecked(curve.CurveIndex());
}

// ---- recording -----------------------------------------------------------------------------------------

loop::EventLoop* ctlDTMArchive::Loop() const {
    if (auto context = m_Context.lock()) {
        try {
            return &context->Loop();
        } catch (const std::logic_error&) {
            return nullptr;
        }
    }
    return loop::HasCurrentLoop() ? &loop::CurrentLoop() : nullptr;
}

void ctlDTMArchive::Start() {
    if (m_Recording) {
        return;
    }
    m_Recording = true;
    if (auto context = m_Context.lock(); context && !m_Group) {
        m_Group = m_TransGrpFactory ? m_TransGrpFactory() : nullptr;
        if (m_Group) {
            m_Group->Init(*context);
        }
    }
    StartTimer();
    RaiseState(1);
}

void ctlDTMArchive::Stop() {
    if (!m_Recording) {
        return;
    }
    m_Recording = false;
    if (m_Timer) {
        m_Timer->SetEnabled(false);
        m_Timer.reset();
    }
    RaiseState(0);
}

void ctlDTMArchive::StartTimer() {
    m_Loop = Loop();
    if (m_Loop == nullptr) {
        ui::WriteTrace("ctlDTMArchive-Start: no event loop, nothing is recorded");
        return;
    }
    m_Timer = m_Loop->CreateTimer();
    m_Timer->OnTick(
        [this] { ui::GuardedCall([] { return std::string("ctlDTMArchive-Tick"); }, [this] { Tick(); }); });
    m_Timer->SetInterval(m_CycleTime);
    m_Timer->SetEnabled(true);
}

void ctlDTMArchive::RaiseState(int16_t state) {
    CycleStateChanged.Raise([] { return std::string("ctlDTMArchive_CycleStateChanged"); }, state);
}

void ctlDTMArchive::AddRequests() {
    for (const ArchiveCurvePtr& curve : m_Curves) {
        if (!IsCurveRecorded(*curve) || !curve->ValueElement()) {
            continue;
        }
        if (curve->ElementList().Count() == 0) {
            m_Group->AddRequest(curve->ValueElement(), false);
        }
        for (const runtime::ElementPtr& element : curve->ElementList()) {
            m_Group->AddRequest(element, false);
        }
    }
}

void ctlDTMArchive::Tick() {
    if (!m_Recording) {
        return;
    }
    if (m_Group && !m_Context.expired()) {
        if (m_ReadPending || m_Group->Busy() != 0) {
            return;
        }
        // The group takes each element once, so asking again each cycle follows curve changes.
        AddRequests();
        const int32_t started = m_Group->Start(m_Sink, false, false);
        if (started == runtime::crOk || started == runtime::crPending) {
            m_ReadPending = true;
            return;
        }
    }
    TakeSample();
}

void ctlDTMArchive::OnReadFinished(const std::string& invokeId, const com::Variant& result) {
    if (!m_Group || !m_Group->IsOwnInvokeId(invokeId)) {
        return;
    }
    m_ReadPending = false;
    const bool succeeded = result.Type() == com::VarType::Boolean && result.AsBoolean();
    if (m_Recording && succeeded) {
        TakeSample();
    }
}

void ctlDTMArchive::TakeSample() {
    const int64_t now = m_Loop != nullptr ? m_Loop->Now() : 0;
    for (const ArchiveCurvePtr& curve : m_Curves) {
        if (!IsCurveRecorded(*curve)) {
            continue;
        }
        if (auto value = NumberOf(curve->ValueElement()); value && curve->Accepts(*value)) {
            m_Archive->AddSample(KeyOf(*curve), ArchiveSample{now, *value});
        }
    }
    Refresh();
}

// ---- drawing -------------------------------------------------------------------------------------------

void ctlDTMArchive::UserControl_Paint(ui::DisplayList& canvas) {
    const ui::Font font = GetFont();
    const float line = ui::TextHeight(font);
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    canvas.FillBox(0, 0, width, height, ui::vbWindowBackground);

    float top = Inset;
    if (m_LegendVisible) {
        for (const ArchiveCurvePtr& curve : m_Curves) {
            std::string text = curve->CurveCaption();
            if (!curve->UnitText().empty()) {
                text += " [" + curve->UnitText() + "]";
            }
            canvas.Text(Inset, top, text, ColorOf(*curve), font);
            top += line;
        }
    }
    float right = width - Inset;
    if (m_PropertyColumnVisible) {
        const float column = std::min(m_PropColWidth, std::max(0.0F, right - Inset));
        right -= column;
        float y = top;
        for (const ArchiveCurvePtr& curve : m_Curves) {
            const auto& samples = m_Archive->Samples(KeyOf(*curve));
            const std::string value =
                samples.empty() ? std::string() : com::Format(samples.back().value, curve->DisplayFormat());
            canvas.Text(right + Inset, y, curve->CurveCaption() + ": " + value, ColorOf(*curve), font);
            y += line;
        }
    }
    const float left = Inset + BaseScaleWidth * m_TrendVertScWidthFactor;
    const float bottom = height - Inset;
    if (right <= left || bottom <= top) {
        return;
    }
    canvas.Line(left, top, left, bottom, ui::vbWindowText);
    canvas.Line(left, bottom, right, bottom, ui::vbWindowText);

    for (const ArchiveCurvePtr& curve : m_Curves) {
        if (!IsCurveRecorded(*curve)) {
            continue;
        }
        const auto& samples = m_Archive->Samples(KeyOf(*curve));
        if (samples.empty()) {
            continue;
        }
        double low = curve->DisplayLow();
        double high = curve->DisplayHigh();
        if (low == high) {
            const auto [minIt, maxIt] = std::minmax_element(
                samples.begin(), samples.end(),
                [](const ArchiveSample& a, const ArchiveSample& b) { return a.value < b.value; });
            low = minIt->value;
            high = maxIt->value;
            if (low == high) {
                low -= 1;
                high += 1;
            }
        }
        const int64_t first = samples.front().time;
        const int64_t span = samples.back().time - first;
        auto xOf = [&](int64_t time) {
            return span == 0 ? right
                             : left + static_cast<float>(static_cast<double>(time - first) /
                                                         static_cast<double>(span)) *
                                          (right - left);
        };
        auto yOf = [&](double value) {
            return bottom - static_cast<float>((value - low) / (high - low)) * (bottom - top);
        };
        for (const runtime::ElementPtr& limit : {curve->LowLimitElement(), curve->HighLimitElement()}) {
            if (auto value = NumberOf(limit)) {
                canvas.Line(left, yOf(*value), right, yOf(*value), LimitColor);
            }
        }
        for (std::size_t i = 1; i < samples.size(); ++i) {
            canvas.Line(xOf(samples[i - 1].time), yOf(samples[i - 1].value), xOf(samples[i].time),
                        yOf(samples[i].value), ColorOf(*curve));
        }
        if (samples.size() == 1) {
            const float x = xOf(samples.front().time);
            const float y = yOf(samples.front().value);
            canvas.Line(x, y, x, y, ColorOf(*curve));
        }
    }
}

} // namespace platform::controls
