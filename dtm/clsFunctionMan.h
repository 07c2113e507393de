// clsFunctionMan: the function manager (filters, function list, view ProgIDs, documentation, print, save).
#pragma once

#include "platform/com/Collection.h"
#include "platform/com/Variant.h"
#include "platform/runtime/IPrivateFunctions.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/xml/XmlNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::com {
class ClassRegistry;
} // namespace platform::com

namespace platform::runtime {
class FunctionFilters;
} // namespace platform::runtime

namespace dtm {

// The view-search interface of the system's views, as far as the documentation walk needs it: a view
// created by its ProgID, without host and without Init, answers all its parameter controls (nested ones
// included) for the empty ctlName. Items are the controls as the view's control collection holds them
// (extenders whose inner object is a ctlParameter); other items are skipped by the walk.
class IPrivateNavigation {
public:
    virtual ~IPrivateNavigation() = default;
    virtual platform::com::Collection<std::shared_ptr<platform::com::Object>>
    IPrivateNavigation_GetParameters(const std::string& ctlName) = 0;
};

// One per instance, registered with the context as its IPrivateFunctions. Holds no state but the invoke id
// of the function request being executed and its two public properties.
class clsFunctionMan : public platform::com::Object, public platform::runtime::IPrivateFunctions {
public:
    // The value of DTM.ini [Advanced] "DTMFeatures" that offers the developer functions (the transaction
    // monitor) unless DeveloperFeatures is set otherwise.
    static constexpr std::string_view DefaultDeveloperFeatures = "KavrinMosuth";
    // ProgIDs answered for function ids.
    static constexpr std::string_view NoMoreWindowsProgId = "RX38T906_4_02.ctlNoMoreWindows";
    // The frame's print function.
    static constexpr int32_t PrintFunctionId = 501;
    // The function id that stays served on Windows 95, 98 and Me while views are open (transaction monitor).
    static constexpr int32_t MonitorFunctionId = 13;

    std::string ClassName() const override { return "clsFunctionMan"; }

    // Held for the runtime; the system neither sets nor reads it.
    std::shared_ptr<platform::runtime::OperationPhase> OperationPhase;
    // A dotted control path that the next view shown brings into view; the view search takes and clears it.
    std::string ControlPfad;
    // The "DTMFeatures" value that switches the developer functions on (exact, case-sensitive).
    std::string DeveloperFeatures{DefaultDeveloperFeatures};

    // ---- IPrivateFunctions -----------------------------------------------------------------------------
    // Print: the frame is asked to print function CLng(data), answer true. Save: the container's answer
    // for the system tag (false without a container). Any other code: false.
    bool IPrivateFunctions_OnGUIRequest(platform::runtime::DTMContext& context, const std::string& text,
                                        platform::runtime::GUIRequestCode requestCode,
                                        const platform::com::Variant& data) override;
    // The functions document from the template "DTMFunctions" with filters of this moment.
    std::string IPrivateFunctions_GetFunctions(platform::runtime::DTMContext& context,
                                               platform::runtime::OperationPhase& operationPhase) override;
    // Only the print function (501) is executed: print request, then function finished, true. Any other id
    // answers false and sends nothing. Refused (false) while another request is executing; the executing
    // request's id is cleared on every path, failures included.
    bool
    IPrivateFunctions_InvokeFunctionRequest(platform::runtime::DTMContext& context,
                                            const std::string& invokeId,
                                            platform::runtime::FunctionCallHelper& functionCall) override;
    std::string
    IPrivateFunctions_GetActiveXProgId(platform::runtime::DTMContext& context,
                                       platform::runtime::FunctionCallHelper& functionCall) override;
    // The documentation of the function's tree branch (or of the mask the argument names), built from
    // "DTMDoc". Bits 16 to 31 of every element's ElementMode are cleared when it ends, also on failure.
    std::string
    IPrivateFunctions_GetDocumentation(platform::runtime::DTMContext& context,
                                       platform::runtime::FunctionCallHelper& functionCall) override;

    // Sets the filter words of the function groups from the online state and DTM.ini [Advanced].
    void DetermineFunctionFilters(platform::runtime::DTMContext& context,
                                  platform::runtime::FunctionFilters& funcs);

    // ProgID of the view of a function id by the table alone ("" for ids without a view).
    static std::string ViewProgId(int32_t functionId);
    // The documentation mask of a call: bit 16 + n for a numeric argument n of 0 to 11 (0 for other n),
    // else by the function id.
    static int32_t DocumentationMask(int32_t functionId, const platform::com::Variant& argument);

    // ---- for hosts and tests ---------------------------------------------------------------------------
    // Where the documentation walk creates views; the process-wide registry unless set. Not owned.
    void SetClassRegistry(const platform::com::ClassRegistry* classes) { m_Classes = classes; }

private:
    void WalkNavigationTree(platform::runtime::DTMContext& context, const platform::xml::XmlNode& node,
                            int32_t mask);

    std::string m_ActiveInvokeId;
    const platform::com::ClassRegistry* m_Classes = nullptr;
};

} // namespace dtm
