#include "platform/ui/UserControl.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/StdControls.h"

#include <algorithm>
#include <unordered_map>

namespace platform::ui {

// ---- window handles ---------------------------------------------------------------------------------

namespace {

std::unordered_map<int32_t, UserControl*>& Windows() {
    static std::unordered_map<int32_t, UserControl*> windows;
    return windows;
}

bool SameName(const Control& control, std::string_view name) {
    return com::CollectionKeyFold(control.Name()) == com::CollectionKeyFold(name);
}

[[noreturn]] void NotFound(std::string_view name) {
    throw com::ComError(errControlNotFound, "Control '" + std::string(name) + "' not found");
}

} // namespace

int32_t NewWindowHandle() {
    // Multiples of 4 from 0x10004, as real handles look; never 0.
    static int32_t last = 0x10000;
    last += 4;
    return last;
}

bool ShowWindow(int32_t hWnd, int32_t nCmdShow) {
    auto it = Windows().find(hWnd);
    if (it == Windows().end()) {
        return false;
    }
    const bool wasShown = it->second->WindowShown();
    if (nCmdShow == 0) {
        it->second->Hide();
    } else {
        it->second->ShowWindow();
    }
    return wasShown;
}

// ---- ControlCollection --------------------------------------------------------------------------------

Control& ControlCollection::Item(int32_t index) const {
    if (index < 0 || index >= Count()) {
        throw com::ComError::SubscriptOutOfRange("Controls");
    }
    return *m_Items[static_cast<std::size_t>(index)];
}

Control* ControlCollection::Find(std::string_view name) const {
    for (const ControlPtr& control : m_Items) {
        if (SameName(*control, name) && !control->IsArrayMember()) {
            return control.get();
        }
    }
    return nullptr;
}

Control* ControlCollection::Find(std::string_view name, int16_t index) const {
    for (const ControlPtr& control : m_Items) {
        if (SameName(*control, name) && control->OptionalIndex() == index) {
            return control.get();
        }
    }
    return nullptr;
}

Control& ControlCollection::Item(std::string_view name) const {
    if (Control* control = Find(name)) {
        return *control;
    }
    NotFound(name);
}

Control& ControlCollection::Item(std::string_view name, int16_t index) const {
    if (Control* control = Find(name, index)) {
        return *control;
    }
    NotFound(std::string(name) + "(" + std::to_string(index) + ")");
}

Control& ControlCollection::Append(ControlPtr control, Control* container) {
    for (const ControlPtr& existing : m_Items) {
        if (SameName(*existing, control->Name()) && existing->OptionalIndex() == control->OptionalIndex()) {
            throw com::ComError(errControlNameInUse,
                                "There is already a control with the name '" + control->Name() + "'");
        }
    }
    if (container != nullptr && (!container->IsContainer() || container->Parent() != &m_Owner)) {
        throw com::ComError::InvalidProcedureCall(control->Name());
    }
    control->m_Parent = &m_Owner;
    control->m_Container = container;
    m_Items.push_back(control);
    m_Owner.Joined(*control);
    return *control;
}

Control& ControlCollection::Add(std::string_view progId, std::string_view name, Control* container) {
    for (const ControlPtr& existing : m_Items) {
        if (SameName(*existing, name)) {
            throw com::ComError(errControlNameInUse,
                                "There is already a control with the name '" + std::string(name) + "'");
        }
    }
    ControlPtr control;
    if (const ControlKind* kind = m_Owner.Kinds().FindByProgId(progId)) {
        control = kind->create(*kind);
    } else {
        std::shared_ptr<com::Object> object = com::ClassRegistry::Instance().Create(progId);
        auto inner = std::dynamic_pointer_cast<UserControl>(object);
        if (!inner) {
            throw com::ComError::TypeMismatch(std::string(progId));
        }
        control = std::make_shared<Extender>(inner->ClassName(), inner);
    }
    control->Name(std::string(name));
    control->Visible(false); // run-time controls start hidden; the caller shows them
    Control& added = Append(control, container);
    if (auto* extender = dynamic_cast<Extender*>(&added)) {
        extender->Object()->Initialize();
        extender->Object()->InitNew();
    }
    return added;
}

void ControlCollection::Remove(std::string_view name) {
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (SameName(*m_Items[i], name)) {
            RemoveAt(i);
            return;
        }
    }
    NotFound(name);
}

void ControlCollection::RemoveAt(std::size_t position) {
    ControlPtr control = m_Items[position];
    // Whatever lies inside goes first, so no control is left with a dangling container.
    for (std::size_t i = m_Items.size(); i-- > 0;) {
        if (m_Items[i]->Container() == control.get()) {
            RemoveAt(i);
        }
    }
    auto it = std::find(m_Items.begin(), m_Items.end(), control);
    m_Owner.Leaving(*control);
    if (auto* extender = dynamic_cast<Extender*>(control.get())) {
        extender->Object()->Terminate();
    }
    if (auto* timer = dynamic_cast<Timer*>(control.get())) {
        timer->Stop();
    }
    control->m_Parent = nullptr;
    control->m_Container = nullptr;
    m_Items.erase(it);
}

// ---- UserControl ---------------------------------------------------------------------------------------

UserControl::UserControl(std::string className)
    : m_ClassName(std::move(className)), m_Controls(*this), m_hWnd(NewWindowHandle()) {
    Windows().emplace(m_hWnd, this);
}

UserControl::~UserControl() {
    Windows().erase(m_hWnd);
    // Hooks cannot run from here (the derived part is gone); the owner terminates before it lets go.
    StopTimers();
    for (const ControlPtr& control : m_Controls.m_Items) {
        control->m_Parent = nullptr;
        control->m_Container = nullptr;
    }
}

const KindRegistry& UserControl::Kinds() const {
    return m_Kinds != nullptr ? *m_Kinds : KindRegistry::Instance();
}

void UserControl::RunHook(const char* hook, const std::function<void()>& body) {
    GuardedCall([this, hook] { return m_ClassName + "-UserControl_" + hook; }, body);
}

void UserControl::Initialize() {
    if (m_Initialized) {
        return;
    }
    m_Initialized = true;
    RunHook("Initialize", [this] { UserControl_Initialize(); });
}

void UserControl::InitNew() {
    RunHook("InitProperties", [this] { UserControl_InitProperties(); });
}

void UserControl::Load(const com::PropertyBag& bag) {
    RunHook("ReadProperties", [this, &bag] { UserControl_ReadProperties(bag); });
}

void UserControl::Save(com::PropertyBag& bag) {
    RunHook("WriteProperties", [this, &bag] { UserControl_WriteProperties(bag); });
    m_PropertiesChanged = false;
}

void UserControl::StopTimers() {
    for (const ControlPtr& control : m_Controls.m_Items) {
        if (auto* timer = dynamic_cast<Timer*>(control.get())) {
            timer->Stop();
        }
    }
}

void UserControl::Terminate() {
    if (m_Terminated) {
        return;
    }
    m_Terminated = true;
    StopTimers();
    for (const ControlPtr& control : m_Controls.m_Items) {
        if (auto* extender = dynamic_cast<ui::Extender*>(control.get())) {
            extender->Object()->Terminate();
        }
    }
    RunHook("Terminate", [this] { UserControl_Terminate(); });
}

void UserControl::SetExtent(float width, float height) {
    if (width < 0 || height < 0) {
        throw com::ComError(errInvalidPropertyValue, "Invalid property value", m_ClassName);
    }
    if (width == m_Width && height == m_Height) {
        return;
    }
    m_Width = width;
    m_Height = height;
    RunHook("Resize", [this] { UserControl_Resize(); });
}

void UserControl::SetDesignSize(float width, float height) {
    m_DesignWidth = width;
    m_DesignHeight = height;
    // The extent starts at the design size without a Resize: the controls are not built yet.
    m_Width = width;
    m_Height = height;
}

void UserControl::Hide() {
    m_WindowShown = false;
}

void UserControl::ShowWindow() {
    if (m_WindowShown && m_EverShown) {
        return;
    }
    m_WindowShown = true;
    m_EverShown = true;
    RunHook("Show", [this] { UserControl_Show(); });
    // Nested user controls are shown with their view, as the toolkit shows a form's controls.
    for (const ControlPtr& control : m_Controls.m_Items) {
        if (auto* extender = dynamic_cast<ui::Extender*>(control.get());
            extender != nullptr && extender->Visible()) {
            extender->Object()->ShowWindow();
        }
    }
}

void UserControl::Refresh() {
    m_Canvas.Clear();
    m_Canvas.SetClip(m_Width, m_Height);
    RunHook("Paint", [this] { UserControl_Paint(m_Canvas); });
}

UserControl* UserControl::ParentView() const {
    return m_Extender != nullptr ? m_Extender->Parent() : nullptr;
}

void UserControl::SetAmbientLocaleID(int32_t localeId) {
    if (localeId == m_LocaleID) {
        return;
    }
    m_LocaleID = localeId;
    RunHook("AmbientChanged", [this] { UserControl_AmbientChanged("LocaleID"); });
    for (const ControlPtr& control : m_Controls.m_Items) {
        if (auto* extender = dynamic_cast<ui::Extender*>(control.get())) {
            extender->Object()->SetAmbientLocaleID(localeId);
        }
    }
}

std::vector<Control*> UserControl::TabOrder() const {
    std::vector<Control*> order;
    for (const ControlPtr& control : m_Controls.m_Items) {
        if (control->CanFocus()) {
            order.push_back(control.get());
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    return order;
}

void UserControl::SetFocus() {
    for (Control* control : TabOrder()) {
        if (control->TabStop() && control->AcceptsInput()) {
            FocusControl(*control);
            return;
        }
    }
    if (!m_ContainsFocus) {
        m_ContainsFocus = true;
        RunHook("EnterFocus", [this] { UserControl_EnterFocus(); });
    }
}

void UserControl::FocusControl(Control& control) {
    if (control.Parent() != this || !control.CanFocus() || !control.AcceptsInput()) {
        throw com::ComError::InvalidProcedureCall(control.Name());
    }
    if (m_ActiveControl == &control && m_ContainsFocus) {
        return;
    }
    if (!m_ContainsFocus) {
        m_ContainsFocus = true;
        // A nested view takes the focus into its parent first, as the toolkit does.
        if (UserControl* parent = ParentView(); parent != nullptr && m_Extender != nullptr) {
            if (parent->m_ActiveControl != m_Extender || !parent->m_ContainsFocus) {
                parent->FocusControl(*m_Extender);
            }
        }
        RunHook("EnterFocus", [this] { UserControl_EnterFocus(); });
    }
    Control* previous = m_ActiveControl;
    m_ActiveControl = &control;
    if (previous != nullptr && previous != &control) {
        if (auto* extender = dynamic_cast<ui::Extender*>(previous)) {
            extender->Object()->LoseFocus();
        }
        previous->Raise(previous->LostFocus, "LostFocus");
    }
    control.Raise(control.GotFocus, "GotFocus");
    if (auto* extender = dynamic_cast<ui::Extender*>(&control)) {
        if (!extender->Object()->m_ContainsFocus) {
            extender->Object()->SetFocus();
        }
    }
}

void UserControl::LoseFocus() {
    if (!m_ContainsFocus) {
        return;
    }
    if (m_ActiveControl != nullptr) {
        if (auto* extender = dynamic_cast<ui::Extender*>(m_ActiveControl)) {
            extender->Object()->LoseFocus();
        }
        m_ActiveControl->Raise(m_ActiveControl->LostFocus, "LostFocus");
    }
    m_ContainsFocus = false;
    RunHook("ExitFocus", [this] { UserControl_ExitFocus(); });
}

void UserControl::FocusNext(bool backwards) {
    std::vector<Control*> order = TabOrder();
    if (backwards) {
        std::reverse(order.begin(), order.end());
    }
    auto current = std::find(order.begin(), order.end(), m_ActiveControl);
    const std::size_t start =
        current == order.end() ? 0 : static_cast<std::size_t>(current - order.begin()) + 1;
    for (std::size_t step = 0; step < order.size(); ++step) {
        Control* candidate = order[(start + step) % order.size()];
        if (candidate != m_ActiveControl && candidate->TabStop() && candidate->AcceptsInput()) {
            FocusControl(*candidate);
            return;
        }
    }
    if (m_ActiveControl != nullptr && !m_ActiveControl->AcceptsInput()) {
        Control* left = m_ActiveControl;
        m_ActiveControl = nullptr;
        left->Raise(left->LostFocus, "LostFocus");
    }
}

std::vector<Control*> UserControl::StackingOrder(const Control* container) const {
    std::vector<Control*> order;
    for (Control* control : m_Stacking) {
        if (control->Container() == container) {
            order.push_back(control);
        }
    }
    return order;
}

void UserControl::ZOrder(Control& control, int16_t position) {
    auto it = std::find(m_Stacking.begin(), m_Stacking.end(), &control);
    if (it == m_Stacking.end()) {
        return;
    }
    m_Stacking.erase(it);
    if (position == 0) {
        m_Stacking.insert(m_Stacking.begin(), &control);
    } else {
        m_Stacking.push_back(&control);
    }
}

Control* UserControl::HitTest(float x, float y) const {
    // Walk down from the view: at each level the topmost shown control under the point wins, and
    // within a container its children lie above the container itself.
    const Control* container = nullptr;
    Control* hit = nullptr;
    for (;;) {
        Control* found = nullptr;
        for (Control* control : StackingOrder(container)) {
            if (!control->Visible() || !control->IsVisual()) {
                continue;
            }
            const float left = control->ViewLeft();
            const float top = control->ViewTop();
            if (x >= left && x < left + control->Width() && y >= top && y < top + control->Height()) {
                found = control;
                break;
            }
        }
        if (found == nullptr) {
            return hit;
        }
        hit = found;
        if (!found->IsContainer()) {
            return hit;
        }
        container = found;
    }
}

void UserControl::PropertyChanged(std::string_view name) {
    m_PropertiesChanged = true;
    const std::string text(name);
    OnPropertyChanged.Raise([this] { return m_ClassName + "-PropertyChanged"; }, text);
}

void UserControl::Joined(Control& control) {
    m_Stacking.push_back(&control);
    if (auto* extender = dynamic_cast<ui::Extender*>(&control)) {
        extender->Object()->m_LocaleID = m_LocaleID;
    }
}

void UserControl::Leaving(Control& control) {
    m_Stacking.erase(std::remove(m_Stacking.begin(), m_Stacking.end(), &control), m_Stacking.end());
    if (m_ActiveControl == &control) {
        m_ActiveControl = nullptr;
    }
}

// ---- Extender
// ----------------------------------------------------------------------------------------------

Extender::Extender(std::string typeName, UserControlPtr object)
    : Control(std::move(typeName)), m_Object(std::move(object)) {
    if (!m_Object) {
        throw com::ComError::InvalidProcedureCall("Extender");
    }
    m_Object->m_Extender = this;
}

Extender::~Extender() {
    if (m_Object->m_Extender == this) {
        m_Object->m_Extender = nullptr;
    }
}

void Extender::OnMoved(bool resized) {
    if (resized) {
        m_Object->SetExtent(Width(), Height());
    }
}

void Extender::OnVisibleChanged() {
    if (Visible() && (Parent() == nullptr || Parent()->WindowShown())) {
        m_Object->ShowWindow();
    }
}

} // namespace platform::ui
