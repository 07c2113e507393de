#include "platform/controls/ArchiveCurve.h"

#include "platform/com/ComError.h"

#include <algorithm>

namespace platform::controls {

runtime::ElementPtr ArchiveElementList::Add(const runtime::ElementPtr& element, const std::string& key) {
    if (!element) {
        throw com::ComError::InvalidProcedureCall("ArchiveElementList");
    }
    m_Elements.Add(element, key.empty() ? std::nullopt : std::optional<std::string>(key));
    return element;
}

ArchiveCurve::ArchiveCurve() : m_ElementList(std::make_shared<ArchiveElementList>()) {}

void ArchiveCurve::SetCurveRange(double rangeHigh, double rangeLow, double displayHigh, double displayLow) {
    m_RangeHigh = std::max(rangeHigh, rangeLow);
    m_RangeLow = std::min(rangeHigh, rangeLow);
    m_DisplayHigh = std::max(displayHigh, displayLow);
    m_DisplayLow = std::min(displayHigh, displayLow);
    m_RangeSet = true;
}

bool ArchiveCurve::Accepts(double value) const {
    if (!m_RangeSet || m_RangeHigh == m_RangeLow) {
        return true;
    }
    return value >= m_RangeLow && value <= m_RangeHigh;
}

} // namespace platform::controls
