#include "platform/controls/ArchiveObject.h"

#include <algorithm>

namespace platform::controls {

bool ArchiveObject::IsCurveChecked(int32_t curveIndex) const {
    if (curveIndex < 0 || curveIndex > 31) {
        return false;
    }
    if (m_CheckCurveEnabled == CurveMaskUnset) {
        return true;
    }
    return (static_cast<uint32_t>(m_CheckCurveEnabled) & (1u << static_cast<uint32_t>(curveIndex))) != 0;
}

const std::deque<ArchiveSample>& ArchiveObject::Samples(std::string_view curveKey) const {
    static const std::deque<ArchiveSample> none;
    const auto it = m_Samples.find(curveKey);
    return it == m_Samples.end() ? none : it->second;
}

void ArchiveObject::AddSample(std::string_view curveKey, ArchiveSample sample) {
    auto it = m_Samples.find(curveKey);
    if (it == m_Samples.end()) {
        it = m_Samples.emplace(std::string(curveKey), std::deque<ArchiveSample>()).first;
    }
    it->second.push_back(sample);
    while (it->second.size() > m_MaxSamples) {
        it->second.pop_front();
    }
}

void ArchiveObject::MaxSamples(std::size_t count) {
    m_MaxSamples = std::max<std::size_t>(count, 1);
    for (auto& [key, samples] : m_Samples) {
        while (samples.size() > m_MaxSamples) {
            samples.pop_front();
        }
    }
}

} // namespace platform::controls
