#include "platform/controls/ctlParamSite.h"

#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/Picture.h"
#include "platform/ui/UiTrace.h"

#include <exception>

namespace platform::controls {

using platform::runtime::IPrivateParamLink;
namespace ui = platform::ui;

ctlParamSite::ctlParamSite() : UserControl("ctlParamSite") {}

ctlParamSite::~ctlParamSite() {
    // A site destroyed without Terminate still unbinds, so that no control event reaches a dead view.
    ui::GuardedCall([] { return std::string("ctlParamSite-Destroy"); }, [this] { Exit(); });
}

void ctlParamSite::LoadStatusImages(const platform::runtime::DTMContext& context) {
    m_StatusImages = std::make_shared<ui::ImageList>();
    const std::string folder = os::JoinPath(context.InstallFolder(), "Resources/ParamStatus");
    for (const std::string_view key : ParamStatusKeys) {
        const std::string path = os::JoinPath(folder, std::string(key) + ".bmp");
        ui::GuardedCall([&path] { return "ctlParamSite-LoadStatusImages " + path; },
                        [&] { m_StatusImages->AddImage(std::string(key), ui::LoadPicture(path)); });
    }
}

template <class Call> void ctlParamSite::ForEachLink(Call call) {
    // A copy: a link's call can re-enter the site (its change announcement comes back to this view).
    const auto links = m_Links;
    std::exception_ptr first;
    for (const auto& link : links) {
        try {
            call(*link);
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void ctlParamSite::Init(const std::shared_ptr<platform::runtime::DTMContext>& context, std::string& invokeId,
                        const std::shared_ptr<IPrivateParamLink>& link) {
    if (m_Initialized) {
        Exit();
    }
    if (!context || !link) {
        throw com::ComError(91, "Object variable or With block variable not set", "ctlParamSite.Init");
    }
    if (!m_StatusImages) {
        LoadStatusImages(*context);
    }
    m_Initialized = true;
    UserControl* view = ParentView();
    if (view == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<ui::Extender>> candidates;
    for (const auto& control : view->Controls()) {
        if (auto extender = std::dynamic_pointer_cast<ui::Extender>(control)) {
            if (extender->ObjectAs<ctlParameter>()) {
                candidates.push_back(std::move(extender));
            }
        }
    }
    std::exception_ptr first;
    for (const auto& extender : candidates) {
        auto parameter = extender->ObjectAs<ctlParameter>();
        std::shared_ptr<IPrivateParamLink> fresh = link->IPrivateParamLink_GetNewParamLink();
        const bool bound = fresh && ui::GuardedCall([&] { return extender->TracePlace() + "-InitLink"; },
                                                    [&] {
                                                        fresh->IPrivateParamLink_InitLink(
                                                            context, extender, m_StatusImages, invokeId);
                                                    });
        if (!bound) {
            parameter->DisplayedValue({});
            parameter->StatusIcon(nullptr);
            parameter->Locked(true);
            continue;
        }
        parameter->InputEnabled(m_Enabled);
        m_Links.push_back(fresh);
        m_Controls.push_back(parameter);
        // Binding leaves the lock state open; the first update settles it.
        try {
            fresh->IPrivateParamLink_UpdateParameter();
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void ctlParamSite::SetLanguage(int32_t& languageId) {
    if (!m_Initialized) {
        return;
    }
    const int32_t id = languageId;
    ForEachLink([id](IPrivateParamLink& link) { link.IPrivateParamLink_InitLanguageDependent(id); });
}

void ctlParamSite::Exit() {
    if (!m_Initialized) {
        return;
    }
    // Cleared before the links are told, so that whatever their unbinding announces finds no link here.
    m_Initialized = false;
    const auto links = std::move(m_Links);
    m_Links.clear();
    m_Controls.clear();
    std::exception_ptr first;
    for (const auto& link : links) {
        try {
            link->IPrivateParamLink_TerminateLink();
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void ctlParamSite::ParameterChanged(const platform::runtime::ElementPtr& element) {
    if (!m_Initialized || !element) {
        return;
    }
    ForEachLink([&element](IPrivateParamLink& link) {
        if (link.IPrivateParamLink_DataElement() == element) {
            link.IPrivateParamLink_UpdateParameter();
        }
    });
}

void ctlParamSite::ParameterSetChanged() {
    if (!m_Initialized) {
        return;
    }
    ForEachLink([](IPrivateParamLink& link) { link.IPrivateParamLink_UpdateParameter(); });
}

void ctlParamSite::ValidateParameters() {
    if (!m_Initialized) {
        return;
    }
    ForEachLink([](IPrivateParamLink& link) { link.IPrivateParamLink_ValidateParameter(); });
}

void ctlParamSite::EnableControls(bool& enable) {
    m_Enabled = enable;
    if (!m_Initialized) {
        return;
    }
    for (const auto& weak : m_Controls) {
        if (auto parameter = weak.lock()) {
            parameter->InputEnabled(enable);
        }
    }
}

void ctlParamSite::UserControl_Terminate() {
    Exit();
}

} // namespace platform::controls
