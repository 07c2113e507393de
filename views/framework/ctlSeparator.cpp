#include "views/framework/ctlSeparator.h"

#include "platform/runtime/DTMContext.h"
#include "platform/ui/StdControls.h"
#include "views/framework/LanguageCaptions.h"

namespace views {

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

ViewTraits SeparatorTraits() {
    ViewTraits traits;
    traits.HasParamSite = false;
    traits.HasHelp = false;
    traits.TracesPattern = false;
    return traits;
}

} // namespace

ctlSeparator::ctlSeparator() : clsViewBase(ClassNameText, SeparatorTraits()) {
    // The width at creation: Initialize ran inside the base constructor, before this class's hook existed.
    m_LastWidth = ScaleWidth();
}

const std::string& ctlSeparator::Caption() const {
    return Get<ui::Label>("lblTitle").Caption();
}

void ctlSeparator::Caption(const std::string& caption) {
    Get<ui::Label>("lblTitle").Caption(caption);
}

void ctlSeparator::UserControl_Resize() {
    const float delta = ScaleWidth() - m_LastWidth;
    m_LastWidth = ScaleWidth();
    auto& frame = Get<ui::Frame>("frmFrame");
    auto& title = Get<ui::Label>("lblTitle");
    frame.Width(frame.Width() + delta);
    title.Width(title.Width() + delta);
}

void ctlSeparator::UserControl_InitProperties() {
    Caption("");
}

void ctlSeparator::UserControl_ReadProperties(const com::PropertyBag& bag) {
    Caption(com::CStr(bag.ReadProperty("Title", com::Variant(std::string()))));
}

void ctlSeparator::UserControl_WriteProperties(com::PropertyBag& bag) {
    bag.WriteProperty("Title", com::Variant(Caption()));
}

void ctlSeparator::InitControls() {
    const auto context = GetDTMContext();
    // The lock test of the pattern; EnableControls does nothing here.
    if (context && context->GUIManager().IsLocked()) {
        EnableControls(false);
    }
    InitLanguageDependedControls(context ? context->GUIManager().LanguageId() : 1033);
    ForwardParameterSetChanged();
}

void ctlSeparator::InitLanguageDependedControls(int32_t languageId) {
    (void)languageId;
    if (const auto context = GetDTMContext()) {
        SetControlsLanguage(*context, std::string(ClassNameText) + "_", Controls());
    }
}

} // namespace views
