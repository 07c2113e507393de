// ArchiveCurve: one curve of the archive control (its elements, numbers, texts and range).
#pragma once

#include "platform/com/Collection.h"
#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::controls {

// The elements whose values a curve's recording reads from the device (the flow's record element).
class ArchiveElementList : public com::Object {
public:
    std::string ClassName() const override { return "ArchiveElementList"; }

    // Appends the element; an empty key adds it without key. A key already present raises 457, a null
    // element 5. Answers the element added.
    runtime::ElementPtr Add(const runtime::ElementPtr& element, const std::string& key);
    int32_t Count() const { return m_Elements.Count(); }
    // 1-based; raises 9 outside 1..Count.
    const runtime::ElementPtr& Item(int32_t index) const { return m_Elements.Item(index); }
    auto begin() const { return m_Elements.begin(); }
    auto end() const { return m_Elements.end(); }

private:
    com::Collection<runtime::ElementPtr> m_Elements;
};

// A curve as the archive page describes it to the archive control. A new curve has no elements, number
// and index 0, is enabled, and accepts any value (range not set).
class ArchiveCurve : public com::Object {
public:
    ArchiveCurve();
    std::string ClassName() const override { return "ArchiveCurve"; }

    // The element whose value the curve records.
    const runtime::ElementPtr& ValueElement() const { return m_ValueElement; }
    void ValueElement(runtime::ElementPtr element) { m_ValueElement = std::move(element); }
    const runtime::ElementPtr& HighLimitElement() const { return m_HighLimitElement; }
    void HighLimitElement(runtime::ElementPtr element) { m_HighLimitElement = std::move(element); }
    const runtime::ElementPtr& LowLimitElement() const { return m_LowLimitElement; }
    void LowLimitElement(runtime::ElementPtr element) { m_LowLimitElement = std::move(element); }
    ArchiveElementList& ElementList() { return *m_ElementList; }
    const ArchiveElementList& ElementList() const { return *m_ElementList; }

    // The kind of quantity (0 mass flow, 1 volume flow); it picks the curve's colour.
    int32_t CurveNumber() const { return m_CurveNumber; }
    void CurveNumber(int32_t number) { m_CurveNumber = number; }
    // The curve's position from 0; bit CurveIndex of the archive object's mask stands for it.
    int16_t CurveIndex() const { return m_CurveIndex; }
    void CurveIndex(int16_t index) { m_CurveIndex = index; }
    bool Enabled() const { return m_Enabled; }
    void Enabled(bool enabled) { m_Enabled = enabled; }

    // The values the curve accepts (samples outside are not recorded) and the range it is drawn in
    // (equal bounds: fitted to the samples). The bounds of each pair may come in either order.
    void SetCurveRange(double rangeHigh, double rangeLow, double displayHigh, double displayLow);
    double RangeHigh() const { return m_RangeHigh; }
    double RangeLow() const { return m_RangeLow; }
    double DisplayHigh() const { return m_DisplayHigh; }
    double DisplayLow() const { return m_DisplayLow; }
    // Whether a sample value lies within the accepted range (any value while no range is set).
    bool Accepts(double value) const;

    // The number format of the values, the caption and the unit text shown with the curve.
    const std::string& DisplayFormat() const { return m_DisplayFormat; }
    void DisplayFormat(std::string format) { m_DisplayFormat = std::move(format); }
    const std::string& CurveCaption() const { return m_CurveCaption; }
    void CurveCaption(std::string caption) { m_CurveCaption = std::move(caption); }
    const std::string& UnitText() const { return m_UnitText; }
    void UnitText(std::string text) { m_UnitText = std::move(text); }

private:
    runtime::ElementPtr m_ValueElement, m_HighLimitElement, m_LowLimitElement;
    std::shared_ptr<ArchiveElementList> m_ElementList;
    int32_t m_CurveNumber = 0;
    int16_t m_CurveIndex = 0;
    bool m_Enabled = true;
    bool m_RangeSet = false;
    double m_RangeHigh = 0, m_RangeLow = 0, m_DisplayHigh = 0, m_DisplayLow = 0;
    std::string m_DisplayFormat, m_CurveCaption, m_UnitText;
};

using ArchiveCurvePtr = std::shared_ptr<ArchiveCurve>;
// The curves handed to the archive control, keyed by the name of their value element.
using ArchiveCurves = com::Collection<ArchiveCurvePtr>;

} // namespace platform::controls
