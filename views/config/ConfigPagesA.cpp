#include "views/config/ConfigPagesA.h"

#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "views/config/ctlIdent.h"
#include "views/config/ctlInput.h"
#include "views/config/ctlInputLimits.h"
#include "views/config/ctlProfilFunctionBlockTOT.h"
#include "views/config/ctlProfilPhysicalBlock.h"
#include "views/config/ctlProfilTBFlowVarAr.h"
#include "views/framework/ctlScrollPane.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace views {

namespace com = platform::com;
namespace ui = platform::ui;

namespace {

ViewTraits FixedPageTraits() {
    ViewTraits traits;
    traits.LinkOnlineMode = true;
    return traits;
}

ViewTraits ProfilePageTraits(bool blockBound) {
    ViewTraits traits;
    traits.LinkIndex = blockBound;
    traits.LinkDisplayDPV1Index = true;
    traits.LinkOnlineMode = true;
    traits.PersistsBlockIndex = blockBound;
    return traits;
}

int32_t WholeTwips(float value) {
    return static_cast<int32_t>(std::lround(value));
}

template <class Page> void RegisterPage(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    const std::string name = Page::ClassNameText;
    const auto factory = [] { return std::make_shared<Page>(); };
    kinds.Register(ui::UserControlKind(name, factory, {}, std::string(com::ProgIdPrefix) + name));
    classes.Register(name, factory);
}

} // namespace

clsFixedParameterPage::clsFixedParameterPage(std::string className)
    : clsViewBase(std::move(className), FixedPageTraits()) {}

clsProfileBlockPage::clsProfileBlockPage(std::string className, std::string blockIndexTag)
    : clsViewBase(std::move(className), ProfilePageTraits(!blockIndexTag.empty())),
      m_BlockIndexTag(std::move(blockIndexTag)) {
    // The size at creation: the toolkit's Initialize ran inside the base constructor, before this
    // class's hooks existed.
    RecordSize();
}

void clsProfileBlockPage::RecordSize() {
    m_LastWidth = WholeTwips(ScaleWidth());
    m_LastHeight = WholeTwips(ScaleHeight());
}

void clsProfileBlockPage::UserControl_InitProperties() {
    clsViewBase::UserControl_InitProperties();
    BlockIndex(1);
}

bool clsProfileBlockPage::IsBlockIndexRow(const ui::Control& control) const {
    if (m_BlockIndexTag.empty()) {
        return false;
    }
    const auto* extender = dynamic_cast<const ui::Extender*>(&control);
    const auto parameter = extender ? extender->ObjectAs<platform::controls::ctlParameter>() : nullptr;
    return parameter && parameter->parameterTag() == m_BlockIndexTag;
}

void clsProfileBlockPage::UserControl_Resize() {
    const int32_t deltaHeight = WholeTwips(ScaleHeight()) - m_LastHeight;
    const int32_t deltaWidth = WholeTwips(ScaleWidth()) - m_LastWidth;
    if (deltaHeight == 0 && deltaWidth == 0) {
        return;
    }
    float lowestBottom = 0;
    for (const auto& control : Controls()) {
        // A control that refuses its new size keeps the old one; the others are still laid out.
        try {
            lowestBottom = std::max(lowestBottom, control->Top() + control->Height());
            if (deltaWidth != 0 && !IsBlockIndexRow(*control)) {
                control->Width(control->Width() + static_cast<float>(deltaWidth));
            }
        } catch (const std::exception&) {
        }
    }
    RecordSize();
    // The page is as tall as its content so that the hosting pane's scroll range covers every row. A
    // changed height comes back here once with only the height differing, which sets the same height.
    const float height = static_cast<float>(WholeTwips(lowestBottom));
    if (ui::Extender* extender = Extender()) {
        extender->Height(height);
    } else {
        SetExtent(ScaleWidth(), height);
    }
}

void clsProfileBlockPage::NavigationShown(ui::Control* found) {
    ScrollHostingPaneTo(*this, found);
}

void RegisterConfigPagesA(com::ClassRegistry& classes, ui::KindRegistry& kinds) {
    RegisterPage<ctlIdent>(classes, kinds);
    RegisterPage<ctlInput>(classes, kinds);
    RegisterPage<ctlInputLimits>(classes, kinds);
    RegisterPage<ctlProfilPhysicalBlock>(classes, kinds);
    RegisterPage<ctlProfilTBFlowVarAr>(classes, kinds);
    RegisterPage<ctlProfilFunctionBlockTOT>(classes, kinds);
}

} // namespace views
