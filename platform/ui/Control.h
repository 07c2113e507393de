// Control: the common part of every control on a view (name, index, kind, container, twips geometry, ...).
#pragma once

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Event.h"
#include "platform/ui/ScreenMetrics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

class UserControl;

// Toolkit errors the model raises, with the toolkit's numbers.
constexpr int32_t errInvalidPropertyValue = 380;
constexpr int32_t errInvalidPropertyArrayIndex = 381;
constexpr int32_t errObjectNotAnArray = 343;
constexpr int32_t errControlNotFound = 730;
constexpr int32_t errControlNameInUse = 727;
constexpr int32_t errElementNotFound = 35601; // common controls: a tab, panel or image that is not there
constexpr int32_t errKeyNotUnique = 35602;    // common controls: a key that is already taken
constexpr int32_t errPathNotFound = 76;
constexpr int32_t errDesign = com::vbObjectError + 0x5501; // a design file the loader refuses

// Mouse buttons and shift states as the toolkit passes them.
enum MouseButton : int16_t { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftState : int16_t { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// One control of a view. Controls are created by their kind (ControlKinds.h) and owned by the view's
// Controls collection as shared_ptr; the view (Parent) and the container are non-owning back pointers
// set by the view when the control joins it. Geometry is Single twips in the container's coordinates.
// Setters with the toolkit's value checks raise ComError 380 "Invalid property value".
class Control : public com::Object, public std::enable_shared_from_this<Control> {
public:
    explicit Control(std::string typeName);
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The toolkit type name ("Label", "CommandButton", ..., or a user control's class name).
    const std::string& TypeName() const { return m_TypeName; }
    std::string ClassName() const override { return m_TypeName; }

    const std::string& Name() const { return m_Name; }
    void Name(std::string name) { m_Name = std::move(name); }
    // Members of a control array have an index; reading it on any other control raises 343
    // "Object not an array".
    int16_t Index() const;
    const std::optional<int16_t>& OptionalIndex() const { return m_Index; }
    bool IsArrayMember() const { return m_Index.has_value(); }
    void SetIndex(std::optional<int16_t> index) { m_Index = index; }

    // The view the control lies on (null before it joins one) and the control it lies in (null: the view).
    UserControl* Parent() const { return m_Parent; }
    Control* Container() const { return m_Container; }
    // Moves the control into another container of the same view (null: the view itself); a control
    // that cannot hold others, or one inside the control itself, raises 5.
    void Container(Control* container);

    float Left() const { return m_Left; }
    float Top() const { return m_Top; }
    float Width() const { return m_Width; }
    float Height() const { return m_Height; }
    void Left(float value) { Move(value, m_Top, m_Width, m_Height); }
    void Top(float value) { Move(m_Left, value, m_Width, m_Height); }
    void Width(float value) { Move(m_Left, m_Top, value, m_Height); }
    void Height(float value) { Move(m_Left, m_Top, m_Width, value); }
    // Negative sizes raise 380. Missing arguments keep their value.
    void Move(float left, std::optional<float> top = std::nullopt, std::optional<float> width = std::nullopt,
              std::optional<float> height = std::nullopt);
    // Top-left corner in the view's coordinates (containers' positions added up).
    float ViewLeft() const;
    float ViewTop() const;

    bool Visible() const { return m_Visible; }
    void Visible(bool visible);
    // Visible, and every container up to the view visible too.
    bool IsShownInView() const;
    bool Enabled() const { return m_Enabled; }
    void Enabled(bool enabled);

    const std::string& Caption() const { return m_Caption; }
    void Caption(std::string caption);
    // The dictionary key given by the design for the few controls whose key is fixed; empty otherwise.
    const std::string& CaptionKey() const { return m_CaptionKey; }
    void CaptionKey(std::string key) { m_CaptionKey = std::move(key); }
    const std::string& ToolTipText() const { return m_ToolTipText; }
    void ToolTipText(std::string text) { m_ToolTipText = std::move(text); }
    const std::string& Tag() const { return m_Tag; }
    void Tag(std::string tag) { m_Tag = std::move(tag); }

    const Font& GetFont() const { return m_Font; }
    void SetFont(const Font& font);
    bool AutoSize() const { return m_AutoSize; }
    void AutoSize(bool autoSize);

    OleColor BackColor() const { return m_BackColor; }
    void BackColor(OleColor color) { m_BackColor = color; }
    OleColor ForeColor() const { return m_ForeColor; }
    void ForeColor(OleColor color) { m_ForeColor = color; }

    int16_t TabIndex() const { return m_TabIndex; }
    void TabIndex(int16_t index) { m_TabIndex = index; }
    bool TabStop() const { return m_TabStop; }
    void TabStop(bool stop) { m_TabStop = stop; }

    // Whether the control takes the focus at all (labels, frames, timers do not).
    virtual bool CanFocus() const { return false; }
    // Whether other controls can lie in it (frames, picture boxes).
    virtual bool IsContainer() const { return false; }
    // Non-visual controls (timer, image list) have no geometry on screen.
    virtual bool IsVisual() const { return true; }
    // Moves the focus here; raises 5 when the control cannot take it now (invisible, disabled, not
    // focusable, not on a view).
    void SetFocus();
    bool HasFocus() const;

    // 0: to the top of its container's stacking order; 1: to the bottom.
    void ZOrder(int16_t position = 0);

    // Design-time properties the design gave that no typed member holds (for user controls, the bag
    // their ReadProperties receives). Kept for renderers, tests and the lint.
    const com::PropertyBag& DesignProperties() const { return m_DesignProperties; }
    com::PropertyBag& DesignProperties() { return m_DesignProperties; }

    // "<view class>-<name>[(<index>)]", the place named in trace lines.
    std::string TracePlace() const;

    // Input from the user (the renderer or a test driver); each raises the events the toolkit raises.
    // Input to an invisible or disabled control is ignored.
    void UserClick();
    // Answers the key code after the handlers (0 when a handler swallowed it).
    int16_t UserKeyDown(int16_t keyCode, int16_t shift);
    void UserKeyUp(int16_t keyCode, int16_t shift);
    void UserMouseDown(int16_t button, int16_t shift, float x, float y);
    void UserMouseUp(int16_t button, int16_t shift, float x, float y);
    void UserMouseMove(int16_t button, int16_t shift, float x, float y);

    Event<> Click;
    Event<> DblClick;
    Event<> GotFocus;
    Event<> LostFocus;
    Event<int16_t&, int16_t> KeyDown; // key code (writable: 0 swallows the key), shift
    Event<int16_t&, int16_t> KeyUp;
    Event<int16_t, int16_t, float, float> MouseDown; // button, shift, x, y (twips in the control)
    Event<int16_t, int16_t, float, float> MouseUp;
    Event<int16_t, int16_t, float, float> MouseMove;

protected:
    // Raises an event of this control behind the boundary, with "<place>_<event>" in the trace line.
    template <class... Params, class... Args>
    void Raise(Event<Params...>& event, const char* name, Args&&... args) {
        event.Raise([this, name] { return TracePlace() + "_" + name; }, std::forward<Args>(args)...);
    }

    // Kind-specific reaction to a user click (toggle a check box, select an option); the default raises
    // Click.
    virtual void OnUserClick();
    virtual void OnCaptionChanged() {}
    virtual void OnMoved(bool resized) { (void)resized; }
    virtual void OnVisibleChanged() {}
    // After every set of Enabled, also when the value stays (a timer restarts).
    virtual void OnEnabledSet() {}
    // For AutoSize: the size the content asks for, or nothing when the kind does not size itself.
    virtual std::optional<std::pair<float, float>> ContentSize() const { return std::nullopt; }
    void ApplyAutoSize();
    bool AcceptsInput() const { return m_Visible && m_Enabled && IsShownInView(); }

private:
    friend class UserControl;
    friend class ControlCollection;

    std::string m_TypeName;
    std::string m_Name;
    std::optional<int16_t> m_Index;
    UserControl* m_Parent = nullptr;
    Control* m_Container = nullptr;
    float m_Left = 0, m_Top = 0, m_Width = 0, m_Height = 0;
    bool m_Visible = true;
    bool m_Enabled = true;
    std::string m_Caption;
    std::string m_CaptionKey;
    std::string m_ToolTipText;
    std::string m_Tag;
    Font m_Font;
    bool m_AutoSize = false;
    OleColor m_BackColor = vbButtonFace;
    OleColor m_ForeColor = vbButtonText;
    int16_t m_TabIndex = 0;
    bool m_TabStop = true;
    com::PropertyBag m_DesignProperties;
};

using ControlPtr = std::shared_ptr<Control>;

} // namespace platform::ui
