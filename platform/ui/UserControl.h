// UserControl, its Controls collection and the Extender: a view or composite control and its life cycle.
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/ui/Control.h"
#include "platform/ui/DisplayList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Extender;
class KindRegistry;
class UserControl;

// The ordered controls of one view: design order first (which is also the initial stacking order,
// earlier lying on top), then controls added at run time. Controls inside frames and picture boxes
// are in the same flat collection, as the toolkit has it; Container() tells where each lies.
class ControlCollection {
public:
    explicit ControlCollection(UserControl& owner) : m_Owner(owner) {}

    int32_t Count() const { return static_cast<int32_t>(m_Items.size()); }
    // 0-based, as the toolkit's Controls collection; raises 9 outside 0..Count-1.
    Control& Item(int32_t index) const;
    // The single control of the name, or the member of a control array with the index; null when none.
    Control* Find(std::string_view name) const;
    Control* Find(std::string_view name, int16_t index) const;
    // The same, raising 730 "Control not found".
    Control& Item(std::string_view name) const;
    Control& Item(std::string_view name, int16_t index) const;

    // Creates a control by ProgID at run time: a toolkit kind by its ProgID ("VB.CommandButton") or a
    // user control through the class registry. It is appended, hidden, to the container (null: the
    // view). Raises 727 when a control of the name exists, 429 for an unknown ProgID and 13 when the
    // object made is no control. The user control gets Initialize and InitProperties.
    Control& Add(std::string_view progId, std::string_view name, Control* container = nullptr);
    // Removes the control of the name (a user control gets Terminate), with everything inside it.
    // Raises 730 when there is none.
    void Remove(std::string_view name);

    // Appends a control made elsewhere (the design loader); raises 727 for a (name, index) in use.
    Control& Append(ControlPtr control, Control* container);

    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    friend class UserControl;
    void RemoveAt(std::size_t position);

    UserControl& m_Owner;
    std::vector<ControlPtr> m_Items;
};

// A synthetic window handle: non-zero, unique in the process, never reused.
int32_t NewWindowHandle();
// ShowWindow for synthetic handles: 0 (SW_HIDE) hides, anything else shows. Answers whether the
// window was shown before; false for an unknown handle.
bool ShowWindow(int32_t hWnd, int32_t nCmdShow);

// A user control: a view, or a composite control such as the parameter control. Derived classes
// override the UserControl_... hooks; the host drives the life cycle through the public members, each
// of which runs its hook behind the error boundary (a failing hook leaves a trace line, never an
// exception). The hooks run at most as the toolkit runs them: Initialize once, Terminate once.
class UserControl : public com::Object, public std::enable_shared_from_this<UserControl> {
public:
    explicit UserControl(std::string className);
    ~UserControl() override;
    UserControl(const UserControl&) = delete;
    UserControl& operator=(const UserControl&) = delete;

    std::string ClassName() const override { return m_ClassName; }

    ControlCollection& Controls() { return m_Controls; }
    const ControlCollection& Controls() const { return m_Controls; }

    // Typed access by name (and index); raises 730 when missing and 13 for a control of another class.
    template <class T> T& Get(std::string_view name) const { return Cast<T>(m_Controls.Item(name)); }
    template <class T> T& Get(std::string_view name, int16_t index) const {
        return Cast<T>(m_Controls.Item(name, index));
    }

    // ---- life cycle, driven by the host or the containing view --------------------------------------
    void Initialize();
    // A new instance: InitProperties. An instance restored from its bag: ReadProperties.
    void InitNew();
    void Load(const com::PropertyBag& bag);
    void Save(com::PropertyBag& bag);
    // Terminates the nested user controls, stops the timers, then runs Terminate. Idempotent.
    void Terminate();
    bool IsTerminated() const { return m_Terminated; }

    // Inner size, equal to the extent (no border). SetExtent raises Resize when the size changed.
    float ScaleWidth() const { return m_Width; }
    float ScaleHeight() const { return m_Height; }
    void SetExtent(float width, float height);
    // The design size the loader gave (0 when the view has no design); setting it also sets the
    // extent, without Resize.
    float DesignWidth() const { return m_DesignWidth; }
    float DesignHeight() const { return m_DesignHeight; }
    void SetDesignSize(float width, float height);
    float ScaleX(float pixels) const { return PixelsToTwipsX(pixels); }
    float ScaleY(float pixels) const { return PixelsToTwipsY(pixels); }
    float TextWidth(std::string_view text) const { return ui::TextWidth(text, m_Font); }
    float TextHeight() const { return ui::TextHeight(m_Font); }
    const Font& GetFont() const { return m_Font; }
    void SetFont(const Font& font) { m_Font = font; }
    OleColor BackColor() const { return m_BackColor; }
    void BackColor(OleColor color) { m_BackColor = color; }

    // ---- window ---------------------------------------------------------------------------------------
    int32_t hWnd() const { return m_hWnd; }
    // The window's own shown state, apart from the extender's Visible: ShowWindow(hWnd, 0) hides it.
    bool WindowShown() const { return m_WindowShown; }
    void Hide();
    // Shows the window and raises Show (each time it goes from hidden to shown, and the first time).
    void ShowWindow();
    // Clears the display list, sets its clip to the extent and raises Paint.
    void Refresh();
    const DisplayList& Canvas() const { return m_Canvas; }

    // ---- placement --------------------------------------------------------------------------------------
    // The extender that sites this control on another view; null for a top-level view.
    ui::Extender* Extender() const { return m_Extender; }
    // The view this control lies on, through the extender; null for a top-level view.
    UserControl* ParentView() const;

    // ---- ambient ----------------------------------------------------------------------------------------
    int32_t AmbientLocaleID() const { return m_LocaleID; }
    // Raises AmbientChanged("LocaleID") when it changes, here and in every nested user control.
    void SetAmbientLocaleID(int32_t localeId);

    // ---- focus -------------------------------------------------------------------------------------------
    // Focus into this control: to the first control in tab order that can take it.
    void SetFocus();
    Control* ActiveControl() const { return m_ActiveControl; }
    bool ContainsFocus() const { return m_ContainsFocus; }
    // Moves the focus to the control (raises 5 when it cannot take it); EnterFocus first if needed.
    void FocusControl(Control& control);
    // The focus leaves this control: LostFocus of the active control, then ExitFocus.
    void LoseFocus();
    // The focusable controls ordered by TabIndex (equal indices in collection order).
    std::vector<Control*> TabOrder() const;
    // Moves the focus to the next (or previous) control in tab order that accepts it.
    void FocusNext(bool backwards = false);

    // ---- stacking ---------------------------------------------------------------------------------------
    // The controls lying directly in `container` (null: the view), topmost first.
    std::vector<Control*> StackingOrder(const Control* container) const;
    void ZOrder(Control& control, int16_t position);
    // The topmost control shown at a point in view twips, descending into containers; null for none.
    Control* HitTest(float x, float y) const;

    // ---- change notification --------------------------------------------------------------------------
    // Tells the container that a persisted property changed (the host saves the bag again).
    void PropertyChanged(std::string_view name);
    bool PropertiesChanged() const { return m_PropertiesChanged; }
    void ClearPropertiesChanged() { m_PropertiesChanged = false; }
    Event<const std::string&> OnPropertyChanged;

    // The kind registry the Controls collection uses for run-time Add (default: the process-wide one).
    const KindRegistry& Kinds() const;
    void SetKinds(const KindRegistry* kinds) { m_Kinds = kinds; }

protected:
    virtual void UserControl_Initialize() {}
    virtual void UserControl_InitProperties() {}
    virtual void UserControl_ReadProperties(const com::PropertyBag& bag) { (void)bag; }
    virtual void UserControl_WriteProperties(com::PropertyBag& bag) { (void)bag; }
    virtual void UserControl_Resize() {}
    virtual void UserControl_Show() {}
    // Paints into the canvas (owner-drawn controls).
    virtual void UserControl_Paint(DisplayList& canvas) { (void)canvas; }
    virtual void UserControl_EnterFocus() {}
    virtual void UserControl_ExitFocus() {}
    virtual void UserControl_AmbientChanged(const std::string& propertyName) { (void)propertyName; }
    virtual void UserControl_Terminate() {}

    // Runs a hook behind the boundary with "<class>-UserControl_<hook>" as the trace place.
    void RunHook(const char* hook, const std::function<void()>& body);

private:
    friend class Extender;
    friend class ControlCollection;
    friend class Control;

    template <class T> static T& Cast(Control& control) {
        if (auto* typed = dynamic_cast<T*>(&control)) {
            return *typed;
        }
        throw com::ComError::TypeMismatch(control.Name());
    }
    void Joined(Control& control);
    void Leaving(Control& control);
    void StopTimers();

    std::string m_ClassName;
    ControlCollection m_Controls;
    std::vector<Control*> m_Stacking; // all controls, topmost first; filtered per container
    ui::Extender* m_Extender = nullptr;
    const KindRegistry* m_Kinds = nullptr;
    float m_Width = 0, m_Height = 0;
    float m_DesignWidth = 0, m_DesignHeight = 0;
    Font m_Font;
    OleColor m_BackColor = vbButtonFace;
    int32_t m_hWnd;
    bool m_WindowShown = false;
    bool m_EverShown = false;
    bool m_Initialized = false;
    bool m_Terminated = false;
    bool m_PropertiesChanged = false;
    bool m_ContainsFocus = false;
    int32_t m_LocaleID = 1033;
    Control* m_ActiveControl = nullptr;
    DisplayList m_Canvas;
};

using UserControlPtr = std::shared_ptr<UserControl>;

// The control a user control appears as on its containing view: it holds the common properties
// (Name, Index, Visible, geometry, ...) and the inner object. Its size is the inner control's extent,
// so Move and Width/Height raise the inner Resize; becoming visible shows the inner window.
class Extender : public Control {
public:
    // `typeName` is the kind the design names (the inner class name for run-time creation).
    Extender(std::string typeName, UserControlPtr object);
    ~Extender() override;

    // The inner user control ("object" of the toolkit's extender).
    const UserControlPtr& Object() const { return m_Object; }
    template <class T> std::shared_ptr<T> ObjectAs() const { return std::dynamic_pointer_cast<T>(m_Object); }

    bool CanFocus() const override { return true; }

protected:
    void OnMoved(bool resized) override;
    void OnVisibleChanged() override;

private:
    UserControlPtr m_Object;
};

} // namespace platform::ui
