// DTMMain: the DTM class the frame creates once per device instance: life cycle, FDT requests, the routing
// of communication responses and the identity check of the connected device.
#pragma once

#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXInformation.h"
#include "platform/fdt/IDtmChannel.h"
#include "platform/fdt/IDtmDocumentation.h"
#include "platform/fdt/IDtmInformation.h"
#include "platform/fdt/IDtmOnlineParameter.h"
#include "platform/fdt/IDtmParameter.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/fdt/IFdtEvents.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace datamodel {
class clsDataModel;
}

namespace platform::runtime {
class CommunicationObject;
}

namespace dtm {

class clsFunctionMan;
class DTMState;

// The capability of the transaction monitor view to list a communication response. Its failures never keep
// the response from the communication manager.
class ITransactionMonitor {
public:
    virtual ~ITransactionMonitor() = default;
    virtual void DisplayTransactionResponse(const std::string& response) = 0;
};

// The states of the FDT DTM state machine. DTMMain derives its state from what it has been given
// (persistence, environment, element set, user, channel) and from the communication manager's connection.
enum class FdtState {
    Up,               // constructed; neither a new bag nor a stored one
    NewCreated,       // a new, empty bag (Class_InitProperties)
    NewEnabled,       // new, with environment, before IDtm_InitNew
    ExistingCreated,  // element set built (restored, or IDtm_InitNew before the environment), no environment
    Running,          // element set and environment
    Configured,       // and the user
    CommunicationSet, // and a channel, no connection
    GoingOnline,      // connecting, or checking the device's identity
    Online,           // connected
    GoingOffline,     // disconnecting
    Destroyed,        // prepared to release
    Zombie,           // prepared to delete
};
std::string_view FdtStateName(FdtState state);

// One DTM instance. Made only through Create (the parts are wired with the instance's own shared pointer).
//
// Calls in a state where the FDT state machine does not allow them, and for which the instance defines no
// behaviour of its own, answer false or an empty text and change nothing. Accepted beyond the state
// machine: IDtm_Environment before or after IDtm_InitNew, IDtm_PrepareToRelease with communication still
// active (it ends it), IDtm_PrivateDialogEnabled and IDtmInformation_GetInformation in every state, the
// communication responses and process completions in every state (they belong to requests already made).
//
// Every entry point is an error boundary: an error escaping the runtime becomes the failure answer and a
// trace line, never an exception into the frame or the loop.
class DTMMain : public platform::com::Object,
                public platform::fdt::IDtm,
                public platform::fdt::IDtmInformation,
                public platform::fdt::IDtmParameter,
                public platform::fdt::IDtmOnlineParameter,
                public platform::fdt::IDtmChannel,
                public platform::fdt::IDtmDocumentation,
                public platform::fdt::IDtmActiveXInformation,
                public platform::fdt::IFdtEvents,
                public platform::fdt::IFdtCommunicationEvents,
                public platform::runtime::IPrivateProcess,
                public std::enable_shared_from_this<DTMMain> {
public:
    // Construction: the parts, their registration with the context, the data folder, the DTM type name, the
    // state object. A failing runtime call fails the creation (raises).
    static std::shared_ptr<DTMMain> Create();
    ~DTMMain() override;
    DTMMain(const DTMMain&) = delete;
    DTMMain& operator=(const DTMMain&) = delete;

    std::string ClassName() const override { return "DTMMain"; }

    // The context as a Variant holding the object, for the views.
    platform::com::Variant DTMContext() const;
    // The same, typed, for the frame and the tests.
    const std::shared_ptr<platform::runtime::DTMContext>& Context() const { return m_Context; }
    FdtState State() const;

    // ---- Persistence hooks -------------------------------------------------------------------------------
    // A new, empty bag (does nothing but mark the instance new). Up only.
    bool Class_InitProperties();
    // Restores a stored instance. Up only; false (and the element set not built) when the bag is refused.
    bool Class_ReadProperties(platform::com::PropertyBag& bag);
    // Stores the instance. Allowed from the user on (configured and the communication states), and once
    // prepared to release; false otherwise.
    bool Class_WriteProperties(platform::com::PropertyBag& bag);

    // ---- IDtm --------------------------------------------------------------------------------------------
    bool IDtm_Environment(const std::string& systemTag,
                          const std::shared_ptr<platform::fdt::IFdtContainer>& container) override;
    bool IDtm_InitNew(const std::string& deviceType) override;
    bool IDtm_Config(const std::string& userInformation) override;
    bool
    IDtm_SetCommunication(const std::shared_ptr<platform::fdt::IFdtCommunication>& communication) override;
    bool IDtm_PrepareToRelease() override;
    bool IDtm_PrepareToReleaseCommunication() override;
    bool IDtm_ReleaseCommunication() override;
    bool IDtm_PrepareToDelete() override;
    bool IDtm_SetLanguage(int32_t languageId) override;
    std::string IDtm_GetFunctions(const std::string& operationPhase) override;
    bool IDtm_InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) override;
    bool IDtm_PrivateDialogEnabled(bool enabled) override;

    // ---- Documents and requests
    // ----------------------------------------------------------------------------
    std::string IDtmInformation_GetInformation() override;
    std::string IDtmParameter_GetParameters(const std::string& parameterPath) override;
    bool IDtmParameter_SetParameters(const std::string& parameterPath,
                                     const std::string& xmlDocument) override;
    bool IDtmOnlineParameter_CancelAction(const std::string& invokeId) override;
    bool IDtmOnlineParameter_DownloadRequest(const std::string& invokeId,
                                             const std::string& parameterPath) override;
    bool IDtmOnlineParameter_UploadRequest(const std::string& invokeId,
                                           const std::string& parameterPath) override;
    std::shared_ptr<platform::fdt::FdtChannelCollection> IDtmChannel_GetChannels() override;
    std::string IDtmDocumentation_GetDocumentation(const std::string& functionCall) override;
    std::string IDtmActiveXInformation_GetActiveXGuid(const std::string& functionCall) override;
    std::string IDtmActiveXInformation_GetActiveXProgId(const std::string& functionCall) override;

    // ---- Frame data-set events
    // ------------------------------------------------------------------------------
    void IFdtEvents_OnChildParameterChanged(const std::string& systemTag) override;
    void IFdtEvents_OnParameterChanged(const std::string& systemTag,
                                       const std::string& parameterPath) override;
    void IFdtEvents_OnLockDataSet(const std::string& systemTag, const std::string& parameterPath) override;
    bool IFdtEvents_OnUnlockDataSet(const std::string& systemTag, const std::string& parameterPath) override;

    // ---- Communication events (the channel's answers)
    // -------------------------------------------------------
    void IFdtCommunicationEvents_OnConnectResponse(const std::string& invokeId,
                                                   const std::string& response) override;
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string& invokeId,
                                                       const std::string& response) override;
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& invokeId,
                                                      const std::string& response) override;
    void IFdtCommunicationEvents_OnAbort(const std::string& abort) override;

    // ---- Runtime process callbacks
    // ----------------------------------------------------------------------------
    void IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                           const platform::com::Variant& progress) override;
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId,
                                           const platform::com::Variant& result) override;

    // The identity check after a connection; stop set true ends the connection.
    void m_CommObj_ConnectionIsValidated(bool& stop);

    // For tests: the invoke id of the disconnect that IDtm_PrepareToReleaseCommunication started.
    const std::string& DisconnectInvokeId() const { return m_DisconnectInvokeId; }
    bool CommResetNeeded() const { return m_CommResetNeeded; }

private:
    DTMMain();
    void Construct();

    void ReadDTMInformation();
    bool Allowed(std::initializer_list<FdtState> states, std::string_view procName) const;
    void NotifyViewsDataStatus();
    void CompleteDeviceType(platform::runtime::DTMDeviceInfo& record);
    bool ReleaseCommunicationCore();
    std::string SlaveSetSnapshot();
    void ShowInMonitor(const std::string& procName, const std::string& response);
    void Trace(std::string_view procName, std::string_view text);
    void ChannelTrace(std::string_view procName, std::string_view text);
    void TraceError(std::string_view procName, const std::exception& error);

    std::shared_ptr<datamodel::clsDataModel> m_DataModel;
    std::shared_ptr<clsFunctionMan> m_FunctionMan;
    std::shared_ptr<platform::runtime::DTMContext> m_Context;
    std::shared_ptr<platform::runtime::CommunicationObject> m_CommObj;
    std::string m_DisconnectInvokeId;
    bool m_CommResetNeeded = false;

    // What the frame has given the instance, from which State() follows.
    enum class Persistence { None, New, Existing };
    Persistence m_Persistence = Persistence::None;
    bool m_Initialised = false; // the element set is built
    bool m_Environment = false;
    bool m_Configured = false;
    bool m_ChannelSet = false;
    bool m_Released = false;
    bool m_Deleted = false;
};

} // namespace dtm
