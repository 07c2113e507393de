// IPrivateParamLink: the interface through which a parameter site binds one parameter control to its element.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::com {
class Object;
} // namespace platform::com

namespace platform::runtime {

// Implemented by the system's parameter link. A view hands one link to its parameter site as a prototype;
// the site asks it for a fresh link per parameter control (GetNewParamLink) and binds that one (InitLink),
// then calls UpdateParameter so that the control shows its element and lock state. The control and the
// image list pass as plain objects because the runtime knows no widgets: the link checks what it gets.
class IPrivateParamLink {
public:
    virtual ~IPrivateParamLink() = default;

    // A new, unbound link with the prototype's public settings.
    virtual std::shared_ptr<IPrivateParamLink> IPrivateParamLink_GetNewParamLink() = 0;
    // The bound element and control; null before InitLink and after TerminateLink.
    virtual ElementPtr IPrivateParamLink_DataElement() const = 0;
    virtual std::shared_ptr<platform::com::Object> IPrivateParamLink_ParameterCtl() const = 0;

    // Binds the control (the extender that sites it on the view) to the element its parameter tag names;
    // statusImages holds the status pictures by key, text is not used. Raises when the tag names no
    // element or the objects are not what a link binds; the link then stays unbound.
    virtual void IPrivateParamLink_InitLink(const std::shared_ptr<DTMContext>& context,
                                            const std::shared_ptr<platform::com::Object>& parameterControl,
                                            const std::shared_ptr<platform::com::Object>& statusImages,
                                            const std::string& text) = 0;
    // Takes pending input, ends a running command and unbinds; afterwards no control event reaches the link.
    virtual void IPrivateParamLink_TerminateLink() = 0;
    virtual void IPrivateParamLink_InitLanguageDependent(int32_t languageId) = 0;
    // Shows the element's current value, unit, state and icon.
    virtual void IPrivateParamLink_UpdateParameter() = 0;
    // Takes input the user is still editing into the element.
    virtual void IPrivateParamLink_ValidateParameter() = 0;
};

} // namespace platform::runtime
