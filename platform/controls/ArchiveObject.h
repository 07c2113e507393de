// ArchiveObject: the per-instance archive state (curve mask and recorded samples) that outlives the page.
#pragma once

#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace platform::controls {

// One recorded value at a time on the event loop's clock (milliseconds).
struct ArchiveSample {
    int64_t time = 0;
    double value = 0;
    bool operator==(const ArchiveSample&) const = default;
};

// One per DTM instance, kept by the DTM state and handed to the archive control at each opening of the
// archive page, so the mask and the trend survive the page.
// `CheckCurveEnabled` is the curve mask, bit i-1 for curve i. -1 (True) means "not yet set": the page
// then rebuilds it from its curves. A new archive object starts at -1.
class ArchiveObject : public com::Object {
public:
    static constexpr int32_t CurveMaskUnset = -1;
    // Samples kept per curve; older ones are dropped, so a long recording does not grow without end.
    static constexpr std::size_t DefaultMaxSamples = 3600;

    std::string ClassName() const override { return "ArchiveObject"; }

    int32_t CheckCurveEnabled() const { return m_CheckCurveEnabled; }
    void CheckCurveEnabled(int32_t mask) { m_CheckCurveEnabled = mask; }
    // Whether the curve at this index (from 0) counts: every curve while the mask is unset, else its bit;
    // an index outside 0..31 never counts.
    bool IsCurveChecked(int32_t curveIndex) const;

    // The samples of a curve (by its key, the value element's name), oldest first.
    const std::deque<ArchiveSample>& Samples(std::string_view curveKey) const;
    void AddSample(std::string_view curveKey, ArchiveSample sample);
    void ClearSamples() { m_Samples.clear(); }
    std::size_t MaxSamples() const { return m_MaxSamples; }
    // At least 1; the curves already recorded are cut to the new size.
    void MaxSamples(std::size_t count);

private:
    int32_t m_CheckCurveEnabled = CurveMaskUnset;
    std::map<std::string, std::deque<ArchiveSample>, std::less<>> m_Samples;
    std::size_t m_MaxSamples = DefaultMaxSamples;
};

} // namespace platform::controls
