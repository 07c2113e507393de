// Scale: the owner-drawn scale (ticks, numbers, caption) below a bar graph, with its two range pairs.
#pragma once

#include "platform/ui/Event.h"
#include "platform/ui/UserControl.h"

#include <cstdint>
#include <map>
#include <string>

namespace platform::controls {

// The scale holds two range pairs: the range (RangeMin/RangeMax), which its user writes and reads back,
// and the display range (DisplayMin/DisplayMax), into which the user copies what it read back and
// which the scale draws. A new scale has an empty caption, 0 to 100 in both pairs and no mirroring.
// Setting a bound to a value that is not finite raises 380 and changes nothing.
class Scale : public ui::UserControl {
public:
    // The dispatch ids the bar graph knows the members by.
    static constexpr int32_t dispidCaption = -518;
    static constexpr int32_t dispidRangeMin = 10015;
    static constexpr int32_t dispidRangeMax = 10016;
    static constexpr int32_t dispidDisplayMin = 10018;
    static constexpr int32_t dispidDisplayMax = 10019;
    static constexpr int32_t dispidMirrored = 10023;
    static constexpr int32_t dispidUserLanguage = 10041;
    static constexpr int32_t dispidSetOption = 12015;
    // Intervals between ticks; a number is written at every tick.
    static constexpr int TickIntervals = 10;

    Scale();

    const std::string& Caption() const { return m_Caption; }
    void Caption(std::string caption);
    double RangeMin() const { return m_RangeMin; }
    void RangeMin(double value) { SetBound(m_RangeMin, value, false); }
    double RangeMax() const { return m_RangeMax; }
    void RangeMax(double value) { SetBound(m_RangeMax, value, false); }
    double DisplayMin() const { return m_DisplayMin; }
    void DisplayMin(double value) { SetBound(m_DisplayMin, value, true); }
    double DisplayMax() const { return m_DisplayMax; }
    void DisplayMax(double value) { SetBound(m_DisplayMax, value, true); }
    // Numbers run from the right edge (maximum) to the left (minimum).
    bool Mirrored() const { return m_Mirrored; }
    void Mirrored(bool mirrored);
    // The primary language id of the user's texts; kept for the caller, it changes no drawing.
    int16_t UserLanguage() const { return m_UserLanguage; }
    void UserLanguage(int16_t language) { m_UserLanguage = language; }
    // A drawing option switched on or off by number (the bar graph switches 13003 on when shown).
    void SetOption(int32_t option, bool on);
    bool Option(int32_t option) const;

    // The position of a value in twips from the left edge, by the display range and Mirrored; 0 when
    // the display range is empty.
    float PositionOf(double value) const;

    // Raised after the scale repainted for a change of what it shows (caption, display range,
    // mirroring); the bar graph repaints itself on it.
    ui::Event<> Changed;

protected:
    void UserControl_InitProperties() override;
    void UserControl_Resize() override { Refresh(); }
    void UserControl_Paint(ui::DisplayList& canvas) override;

private:
    void SetBound(double& member, double value, bool shown);
    void ShownChanged();

    std::string m_Caption;
    double m_RangeMin = 0, m_RangeMax = 100;
    double m_DisplayMin = 0, m_DisplayMax = 100;
    bool m_Mirrored = false;
    int16_t m_UserLanguage = 0;
    std::map<int32_t, bool> m_Options;
};

} // namespace platform::controls
