// IPrivateFunctions: the interface through which the runtime and the facade reach the DTM's function manager.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

class FunctionCallHelper;
class OperationPhase;

// The requests a view passes to the function manager through DTMContext::GUIRequest.
enum GUIRequestCode : int32_t {
    drcNoRequest = 0,
    drcPrintRequest = 1,
    drcSaveRequest = 2,
};

// Implemented by the function manager and registered with DTMContext::RegisterParts (reached as
// DTMContext::Functions()). Failures are ComErrors and reach the caller.
class IPrivateFunctions {
public:
    virtual ~IPrivateFunctions() = default;

    // A view's request (DTMContext::GUIRequest); text is passed along unused by the runtime.
    virtual bool IPrivateFunctions_OnGUIRequest(DTMContext& context, const std::string& text,
                                                GUIRequestCode requestCode,
                                                const platform::com::Variant& data) = 0;
    // The functions document for the parsed operation phase.
    virtual std::string IPrivateFunctions_GetFunctions(DTMContext& context,
                                                       OperationPhase& operationPhase) = 0;
    virtual bool IPrivateFunctions_InvokeFunctionRequest(DTMContext& context, const std::string& invokeId,
                                                         FunctionCallHelper& functionCall) = 0;
    // The ProgID of the view of the called function; "" when none.
    virtual std::string IPrivateFunctions_GetActiveXProgId(DTMContext& context,
                                                           FunctionCallHelper& functionCall) = 0;
    // The documentation document of the called function.
    virtual std::string IPrivateFunctions_GetDocumentation(DTMContext& context,
                                                           FunctionCallHelper& functionCall) = 0;
};

} // namespace platform::runtime
