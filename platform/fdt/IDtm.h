// IDtm: the FDT life-cycle interface of a DTM instance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::fdt {

class IFdtCommunication;
class IFdtContainer;

// Implemented by the DTM class; the frame calls it in the order of the FDT DTM state machine. Every call
// answers; none throws (a failure inside answers false or an empty text).
class IDtm {
public:
    virtual ~IDtm() = default;

    // System tag and container (which also offers IDtmEvents); false for an empty tag or a container
    // without IDtmEvents.
    virtual bool IDtm_Environment(const std::string& systemTag,
                                  const std::shared_ptr<IFdtContainer>& container) = 0;
    // A new instance of the device type the document names (DTMDeviceTypeSchema shape).
    virtual bool IDtm_InitNew(const std::string& deviceType) = 0;
    // The user (FDTUserInformationSchema shape).
    virtual bool IDtm_Config(const std::string& userInformation) = 0;
    virtual bool IDtm_SetCommunication(const std::shared_ptr<IFdtCommunication>& communication) = 0;
    virtual bool IDtm_PrepareToRelease() = 0;
    virtual bool IDtm_PrepareToReleaseCommunication() = 0;
    virtual bool IDtm_ReleaseCommunication() = 0;
    virtual bool IDtm_PrepareToDelete() = 0;
    virtual bool IDtm_SetLanguage(int32_t languageId) = 0;
    // The functions document (DTMFunctionsSchema shape) for an operation phase; "" when the phase is refused.
    virtual std::string IDtm_GetFunctions(const std::string& operationPhase) = 0;
    virtual bool IDtm_InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) = 0;
    virtual bool IDtm_PrivateDialogEnabled(bool enabled) = 0;
};

} // namespace platform::fdt
