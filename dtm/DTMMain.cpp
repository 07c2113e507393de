#include "dtm/DTMMain.h"

#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/DataModelHelpers.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "datamodel/clsDataModel.h"
#include "dtm/DTMState.h"
#include "dtm/FacadeSeams.h"
#include "dtm/SlaveBusParamSet.h"
#include "dtm/clsFunctionMan.h"
#include "platform/com/ClassRegistry.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/os/Paths.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/runtime/InformationBuilder.h"
#include "platform/runtime/OperationPhase.h"
#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <exception>

namespace dtm {

using platform::com::Variant;
using platform::runtime::ElementPtr;

namespace {

// The FDT protocol id of PROFIBUS DP, with which the channel parameters are asked for.
constexpr const char* ProfibusDPProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";
// Passed unchanged to the parameter document in both directions.
constexpr int32_t ParameterXmlOptions = 64;
constexpr const char* DataStatusPath = "~/DataStatus";
constexpr const char* CrLf = "\r\n";

std::string Place(std::string_view procName) {
    return "DTMMain-" + std::string(procName);
}

std::string XmlBlock(const std::string& document) {
    return std::string(CrLf) + "XML Begin" + CrLf + document + CrLf + "XML End" + CrLf;
}

using enum FdtState;

// The states from the element set on, until the instance is prepared to release.
constexpr std::initializer_list<FdtState> Working = {Running,     Configured, CommunicationSet,
                                                     GoingOnline, Online,     GoingOffline};
constexpr std::initializer_list<FdtState> WithChannel = {CommunicationSet, GoingOnline, Online, GoingOffline};

} // namespace

std::string_view FdtStateName(FdtState state) {
    switch (state) {
    case Up:
        return "up";
    case NewCreated:
        return "new created";
    case NewEnabled:
        return "new enabled";
    case ExistingCreated:
        return "existing created";
    case Running:
        return "running";
    case Configured:
        return "configured";
    case CommunicationSet:
        return "communication set";
    case GoingOnline:
        return "going online";
    case Online:
        return "online";
    case GoingOffline:
        return "going offline";
    case Destroyed:
        return "destroyed";
    case Zombie:
        return "zombie";
    }
    return "unknown";
}

// ---- Construction ----------------------------------------------------------------------------------------

DTMMain::DTMMain() = default;
DTMMain::~DTMMain() = default;

std::shared_ptr<DTMMain> DTMMain::Create() {
    std::shared_ptr<DTMMain> dtm(new DTMMain());
    dtm->Construct();
    return dtm;
}

void DTMMain::Construct() {
    m_DataModel = std::make_shared<datamodel::clsDataModel>();
    m_DataModel->BlockTables(blocks::tables::FlowmeterTables());
    m_CommObj = std::make_shared<platform::runtime::CommunicationObject>();
    m_CommObj->OnConnectionIsValidated([weak = weak_from_this()](bool& stop) {
        if (auto self = weak.lock()) {
            self->m_CommObj_ConnectionIsValidated(stop);
        }
    });
    m_FunctionMan = std::make_shared<clsFunctionMan>();
    m_Context = std::make_shared<platform::runtime::DTMContext>();
    InstallFacadeSeams(*m_DataModel, *m_Context);

    m_Context->RegisterParts(weak_from_this(), m_DataModel, m_CommObj, m_FunctionMan);
    // Every response of the channel comes through this instance, so that the monitor sees it first.
    m_Context->CommManager().EventSink(weak_from_this());
    platform::runtime::DTMContext* context = m_Context.get();
    m_Context->OnError([context](const std::string& procName, const std::exception& error) {
        datamodel::TraceLine(procName, error.what(), context);
    });
    m_Context->XmlHelper().DataPath(platform::os::JoinPath(m_Context->InstallFolder(), "XMLData/"));
    ReadDTMInformation();

    m_Context->DTMState(std::make_shared<DTMState>());
    if (auto state = std::dynamic_pointer_cast<DTMState>(m_Context->DTMState())) {
        state->Init(*m_Context);
    }
    m_CommObj->BooleanOption(true);
    m_CommObj->NumericOption(2);
}

void DTMMain::ReadDTMInformation() {
    platform::xml::XmlDocument document;
    if (!document.Load(m_Context->XmlHelper().DataFile("DTMInformation.xml"))) {
        return;
    }
    const platform::xml::XmlNode version =
        document.SelectSingleNode("FDT/DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation");
    if (version) {
        datamodel::DTMTypeName(platform::com::CStr(m_Context->XmlHelper().GetAttribute("name", version)));
    }
}

Variant DTMMain::DTMContext() const {
    // The views take the context back out of the Variant; it is a com::Object only through this holder.
    struct ContextHolder : platform::com::Object {
        std::shared_ptr<platform::runtime::DTMContext> context;
        std::string ClassName() const override { return "DTMContext"; }
    };
    auto holder = std::make_shared<ContextHolder>();
    holder->context = m_Context;
    return Variant::Object(holder);
}

// ---- State --------------------------------------------------------------------------------------------

FdtState DTMMain::State() const {
    if (m_Deleted) {
        return Zombie;
    }
    if (m_Released) {
        return Destroyed;
    }
    if (m_Persistence == Persistence::None) {
        return Up;
    }
    if (!m_Initialised) {
        return m_Environment ? NewEnabled : NewCreated;
    }
    if (!m_Environment) {
        return ExistingCreated;
    }
    if (!m_Configured) {
        return Running;
    }
    if (!m_ChannelSet) {
        return Configured;
    }
    using CS = platform::runtime::CommManager::ConnectionState;
    switch (m_Context->CommManager().State()) {
    case CS::Connecting:
    case CS::Validating:
        return GoingOnline;
    case CS::Connected:
        return Online;
    case CS::Disconnecting:
        return GoingOffline;
    case CS::Disconnected:
        break;
    }
    return CommunicationSet;
}

bool DTMMain::Allowed(std::initializer_list<FdtState> states, std::string_view procName) const {
    const FdtState now = State();
    for (FdtState state : states) {
        if (state == now) {
            return true;
        }
    }
    datamodel::TraceLine(Place(procName), "refused in state " + std::string(FdtStateName(now)),
                         m_Context.get());
    return false;
}

void DTMMain::Trace(std::string_view procName, std::string_view text) {
    datamodel::TraceLine(Place(procName), text, m_Context.get());
}

void DTMMain::ChannelTrace(std::string_view procName, std::string_view text) {
    datamodel::ChannelTraceLine(Place(procName), text, m_Context.get());
}

void DTMMain::TraceError(std::string_view procName, const std::exception& error) {
    datamodel::TraceLine(Place(procName), std::string("Error: ") + error.what(), m_Context.get());
}

void DTMMain::NotifyViewsDataStatus() {
    if (ElementPtr element = m_Context->Parameters().GetElement(DataStatusPath)) {
        m_Context->GUIManager().NotifyParameterChanged(element, "");
    }
}

// ---- Persistence ----------------------------------------------------------------------------------------

bool DTMMain::Class_InitProperties() {
    if (!Allowed({Up}, "Class_InitProperties")) {
        return false;
    }
    m_Persistence = Persistence::New;
    return true;
}

bool DTMMain::Class_ReadProperties(platform::com::PropertyBag& bag) {
    if (!Allowed({Up}, "Class_ReadProperties")) {
        return false;
    }
    try {
        platform::runtime::DTMDeviceInfo& info = m_Context->DTMDeviceInfo();
        info.ReadFromPropertyBag(bag);
        m_Context->Parameters().CreateModel();
        m_Context->LoadFromPropertyBag(bag);
        Trace("Class_ReadProperties", "");
        // Instances stored before the sub-device type existed.
        if (info.SubDeviceType.empty() && info.Icon.find("Tarvo3.ico") != std::string::npos) {
            info.SubDeviceType = "Tarvo III";
        }
        if (ElementPtr status = m_Context->Parameters().GetElement(DataStatusPath)) {
            status->IPrivateDataElement_TransientValue(Variant::Byte(0));
            m_Context->GUIManager().NotifyParameterChanged(status, "");
        }
        datamodel::UpdateNavigationStructure(*m_Context);
        m_Persistence = Persistence::Existing;
        m_Initialised = true;
        return true;
    } catch (const std::exception& e) {
        TraceError("Class_ReadProperties", e);
        return false;
    }
}

bool DTMMain::Class_WriteProperties(platform::com::PropertyBag& bag) {
    // From the user on. Destroyed too: the save request IDtm_PrepareToRelease sends is answered by a frame
    // that queues its reaction, so the store arrives after the release call has returned.
    if (!Allowed({Configured, CommunicationSet, GoingOnline, Online, GoingOffline, Destroyed},
                 "Class_WriteProperties")) {
        return false;
    }
    try {
        m_Context->GUIManager().ValidateAllGUIs();
        m_Context->SaveToPropertyBag(bag);
        Trace("Class_WriteProperties", "");
        if (ElementPtr status = m_Context->Parameters().GetElement(DataStatusPath)) {
            status->IPrivateDataElement_TransientValue(Variant::Byte(0));
            m_Context->GUIManager().NotifyParameterChanged(status, "");
        }
        return true;
    } catch (const std::exception& e) {
        TraceError("Class_WriteProperties", e);
        return false;
    }
}

// ---- IDtm -------------------------------------------------------------------------------------------------

void DTMMain::CompleteDeviceType(platform::runtime::DTMDeviceInfo& record) {
    std::optional<platform::runtime::DTMDeviceInfo> found = record.FindDeviceType(*m_Context);
    if (!found) {
        m_Context->ShowMessage(datamodel::GetLangText(*m_Context, "devtype_not_supported",
                                                      record.ManufacturerId, record.DeviceTypeId,
                                                      Variant::String(record.SubDeviceType)));
        return;
    }
    record.TypeDetail1 = found->TypeDetail1;
    record.TypeDetail2 = found->TypeDetail2;
    record.TypeDetail3 = found->TypeDetail3;
    record.Icon = found->Icon;
}

bool DTMMain::IDtm_Environment(const std::string& systemTag,
                               const std::shared_ptr<platform::fdt::IFdtContainer>& container) {
    constexpr std::string_view proc = "IDtm_Environment";
    // Before or after IDtm_InitNew; once only.
    if (!Allowed({NewCreated, ExistingCreated}, proc)) {
        return false;
    }
    try {
        if (systemTag.empty() || !container ||
            !std::dynamic_pointer_cast<platform::fdt::IDtmEvents>(container)) {
            Trace(proc, "RetValue = FALSE");
            return false;
        }
        m_Context->SystemTag = systemTag;
        m_Context->Container(container);
        m_Environment = true;
        platform::runtime::DTMDeviceInfo& info = m_Context->DTMDeviceInfo();
        if (info.HasIdentity()) {
            CompleteDeviceType(info);
        }
        Trace(proc, "RetValue = TRUE");
        return true;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return m_Environment;
    }
}

bool DTMMain::IDtm_InitNew(const std::string& deviceType) {
    constexpr std::string_view proc = "IDtm_InitNew";
    if (!Allowed({NewCreated, NewEnabled}, proc)) {
        return false;
    }
    try {
        platform::runtime::DTMDeviceInfo record;
        if (!record.ParseDeviceType(*m_Context, deviceType)) {
            Trace(proc, "RetValue = FALSE");
            return false;
        }
        m_Context->DTMDeviceInfo().Assign(record);
        m_Context->Parameters().CreateModel();
        m_Context->Parameters().InitNew();
        CompleteDeviceType(record);
        m_Context->SetDeviceType(record);
        if (auto state = std::dynamic_pointer_cast<DTMState>(m_Context->DTMState());
            state && state->Archive) {
            state->Archive->CheckCurveEnabled(-1);
        }
        datamodel::UpdateNavigationStructure(*m_Context);
        m_Initialised = true;
        Trace(proc, "RetValue = TRUE");
        return true;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtm_Config(const std::string& userInformation) {
    constexpr std::string_view proc = "IDtm_Config";
    if (!Allowed({Running}, proc)) {
        return false;
    }
    try {
        const bool answer = m_Context->User().Config(userInformation, *m_Context);
        if (answer) {
            m_Configured = true;
        }
        Trace(proc, "");
        if (auto events = m_Context->DTMEvents()) {
            events->IDtmEvents_OnFunctionChanged(m_Context->SystemTag);
        }
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtm_SetLanguage(int32_t languageId) {
    constexpr std::string_view proc = "IDtm_SetLanguage";
    if (!Allowed({NewEnabled, Running, Configured, CommunicationSet}, proc)) {
        return false;
    }
    try {
        m_Context->GUIManager().SetLanguage(languageId);
        const bool answer = m_Context->GUIManager().LanguageId() == languageId;
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

std::string DTMMain::IDtm_GetFunctions(const std::string& operationPhase) {
    constexpr std::string_view proc = "IDtm_GetFunctions";
    if (!Allowed(Working, proc)) {
        return {};
    }
    try {
        Trace(proc, "");
        platform::runtime::OperationPhase phase;
        if (!phase.Parse(operationPhase, *m_Context)) {
            return {};
        }
        return m_FunctionMan->IPrivateFunctions_GetFunctions(*m_Context, phase);
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

bool DTMMain::IDtm_InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) {
    constexpr std::string_view proc = "IDtm_InvokeFunctionRequest";
    if (!Allowed({Configured, CommunicationSet, GoingOnline, Online, GoingOffline}, proc)) {
        return false;
    }
    try {
        Trace(proc, "");
        platform::runtime::FunctionCallHelper call;
        if (!call.Parse(functionCall, *m_Context)) {
            return false;
        }
        return m_FunctionMan->IPrivateFunctions_InvokeFunctionRequest(*m_Context, invokeId, call);
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtm_PrivateDialogEnabled(bool enabled) {
    m_Context->PrivateDialogEnabled(enabled);
    Trace("IDtm_PrivateDialogEnabled", "");
    return true;
}

bool DTMMain::IDtm_SetCommunication(const std::shared_ptr<platform::fdt::IFdtCommunication>& communication) {
    constexpr std::string_view proc = "IDtm_SetCommunication";
    if (!Allowed({Configured}, proc)) {
        return false;
    }
    try {
        platform::runtime::CommManager& comm = m_Context->CommManager();
        if (!communication || comm.IsActive()) {
            Trace(proc, "RetValue = FALSE");
            return false;
        }
        comm.Communication(communication);
        m_DisconnectInvokeId.clear();
        m_ChannelSet = true;
        Trace(proc, "RetValue = TRUE");
        m_CommResetNeeded = comm.NeedsReset();
        NotifyViewsDataStatus();
        return true;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return m_ChannelSet;
    }
}

bool DTMMain::ReleaseCommunicationCore() {
    constexpr std::string_view proc = "IDtm_ReleaseCommunication";
    platform::runtime::CommManager& comm = m_Context->CommManager();
    if (comm.IsActive()) {
        Trace(proc, "CommunicationIsActive, RetValue = FALSE");
        return false;
    }
    if (m_CommResetNeeded) {
        m_CommResetNeeded = false;
        comm.Reset();
    }
    comm.Communication(nullptr);
    m_DisconnectInvokeId.clear();
    m_ChannelSet = false;
    Trace(proc, "RetValue = TRUE");
    try {
        NotifyViewsDataStatus();
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
    return true;
}

bool DTMMain::IDtm_ReleaseCommunication() {
    constexpr std::string_view proc = "IDtm_ReleaseCommunication";
    // Only once the connection is down; going online, online and going offline end it first through
    // IDtm_PrepareToReleaseCommunication.
    if (!Allowed({CommunicationSet}, proc)) {
        return false;
    }
    try {
        return ReleaseCommunicationCore();
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtm_PrepareToReleaseCommunication() {
    constexpr std::string_view proc = "IDtm_PrepareToReleaseCommunication";
    if (!Allowed(WithChannel, proc)) {
        return false;
    }
    // The frame may drop its last reference inside the notification.
    auto self = shared_from_this();
    try {
        platform::runtime::CommManager& comm = m_Context->CommManager();
        if (!comm.IsActive()) {
            Trace(proc, "Communication is not active");
            m_DisconnectInvokeId.clear();
            comm.Communication(nullptr);
            if (auto events = m_Context->DTMEvents()) {
                events->IDtmEvents_OnPreparedToReleaseCommunication(m_Context->SystemTag);
                Trace(proc, "OnPreparedToReleaseCommunication sended");
            }
            return true;
        }
        Trace(proc, "Communication is active");
        m_DisconnectInvokeId = datamodel::NewGuidString(Variant::Boolean(false));
        if (!comm.Disconnect(m_DisconnectInvokeId, shared_from_this())) {
            m_DisconnectInvokeId.clear();
            m_Context->ShowMessage("Cannot shut down communication.");
            Trace(proc, "RetValue = FALSE");
            return false;
        }
        Trace(proc, "RetValue = TRUE");
        return true;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

void DTMMain::IPrivateProcess_OnProcessProgress(const std::string&, const Variant&) {}

void DTMMain::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant&) {
    constexpr std::string_view proc = "IPrivateProcess_OnProcessFinished";
    if (!datamodel::IsSameInvokeId(invokeId, m_DisconnectInvokeId)) {
        return;
    }
    auto self = shared_from_this();
    try {
        m_DisconnectInvokeId.clear();
        platform::runtime::CommManager& comm = m_Context->CommManager();
        if (comm.IsActive()) {
            m_Context->ShowMessage("Error shutting down communication");
            if (!comm.Terminate()) {
                m_Context->ShowMessage("Error terminating communication.");
            }
        }
        comm.Communication(nullptr);
        NotifyViewsDataStatus();
        if (auto events = m_Context->DTMEvents()) {
            events->IDtmEvents_OnPreparedToReleaseCommunication(m_Context->SystemTag);
        }
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

bool DTMMain::IDtm_PrepareToRelease() {
    constexpr std::string_view proc = "IDtm_PrepareToRelease";
    // Beyond the state machine: communication still active is ended here. Destroyed: a repeated request is
    // taken; the data set is already released, so it asks for no second save.
    if (!Allowed({NewEnabled, Configured, CommunicationSet, GoingOnline, Online, GoingOffline, Destroyed},
                 proc)) {
        return false;
    }
    // The frame may release the instance inside OnPreparedToRelease; the last trace line still needs it.
    auto self = shared_from_this();
    try {
        platform::runtime::GUIManager& gui = m_Context->GUIManager();
        if (gui.HasOpenGUIs() && !gui.CloseAllGUIs()) {
            m_Context->ShowMessage("Error closing user interaces.");
            Trace(proc, "cannot close user interfaces");
            return false;
        }
        platform::runtime::CommManager& comm = m_Context->CommManager();
        if (comm.IsActive() && !comm.Terminate()) {
            m_Context->ShowMessage("Error terminating communication.");
            Trace(proc, "Error terminating communication");
            return false;
        }
        if (!ReleaseCommunicationCore()) {
            Trace(proc, "cannot release communication");
            return false;
        }
        platform::runtime::Parameters& parameters = m_Context->Parameters();
        if (parameters.DataSetModified() == 1 &&
            parameters.DataSetState() != platform::runtime::dssReleased) {
            if (auto container = m_Context->Container()) {
                container->IFdtContainer_SaveRequest(m_Context->SystemTag);
            }
        }
        parameters.DataSetState(platform::runtime::dssReleased);
        m_Released = true;
        if (auto events = m_Context->DTMEvents()) {
            events->IDtmEvents_OnPreparedToRelease(m_Context->SystemTag);
        }
        Trace(proc, "RetValue = TRUE");
        return true;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return m_Released;
    }
}

bool DTMMain::IDtm_PrepareToDelete() {
    constexpr std::string_view proc = "IDtm_PrepareToDelete";
    if (!Allowed({Configured}, proc)) {
        return false;
    }
    try {
        if (!m_Context->CommManager().IsActive() && !m_Context->GUIManager().HasOpenGUIs()) {
            m_Context->Parameters().DataSetState(platform::runtime::dssReleased);
            m_Deleted = true;
            Trace(proc, "RetValue = TRUE");
            return true;
        }
        Trace(proc, "RetValue = FALSE");
        return false;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

// ---- Identity check ------------------------------------------------------------------------------------

void DTMMain::m_CommObj_ConnectionIsValidated(bool& stop) {
    constexpr const char* place = "m_CommObj_ConnectionIsValidated";
    NotifyViewsDataStatus();
    const platform::runtime::DTMDeviceInfo& info = m_Context->DTMDeviceInfo();
    const Variant deviceManufacturer = m_CommObj->ManufacturerId();
    const std::string deviceId = m_CommObj->DeviceId();
    const bool mismatch = !datamodel::VariantsEqual(deviceManufacturer, info.ManufacturerId) ||
                          platform::os::Trim(deviceId) != platform::os::Trim(info.SubDeviceType);
    if (!mismatch) {
        return;
    }
    const std::string message = datamodel::GetLangText(*m_Context, "devicetype_not_supported",
                                                       deviceManufacturer, Variant::String(deviceId)) +
                                datamodel::GetLangText(*m_Context, "devicetype_expected", info.ManufacturerId,
                                                       Variant::String(info.SubDeviceType));
    platform::runtime::DTMContext* context = m_Context.get();
    datamodel::TraceLine(place, "Device Info Check Failed", context);
    datamodel::TraceLine(place, message, context);
    datamodel::TraceLine(place, "m_CommObj.ManufacturerId=" + platform::com::CStr(deviceManufacturer),
                         context);
    datamodel::TraceLine(place, "DTMDeviceInfo.ManufacturerId=" + platform::com::CStr(info.ManufacturerId),
                         context);
    datamodel::TraceLine(place, "m_CommObj.DeviceId=" + deviceId, context);
    datamodel::TraceLine(place, "DTMDeviceInfo.SubDeviceType=" + info.SubDeviceType, context);
    if (m_Context->MsgBox(message, 52) != platform::runtime::vbNo) {
        stop = true;
    }
}

// ---- Documents -------------------------------------------------------------------------------------------

std::string DTMMain::IDtmInformation_GetInformation() {
    constexpr std::string_view proc = "IDtmInformation_GetInformation";
    try {
        platform::runtime::Dictionary& dictionary = m_Context->Dictionary();
        if (!dictionary.LoadedDocument()) {
            dictionary.Load(*m_Context, "DTMDictionary");
            const int32_t languageId = m_Context->GUIManager().LanguageId();
            if (!dictionary.SetLanguage(languageId, true)) {
                dictionary.SetLanguage(datamodel::MakeLcid(datamodel::PrimaryLangId(languageId), 0, 0), true);
            }
        }
        std::string document = platform::runtime::InformationBuilder().Build(*m_Context);
        dictionary.ResolveText(*m_Context, document, "keys", "text");
        Trace(proc, "");
        return document;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

std::string DTMMain::IDtmParameter_GetParameters(const std::string& parameterPath) {
    constexpr std::string_view proc = "IDtmParameter_GetParameters";
    if (!Allowed(Working, proc)) {
        return {};
    }
    try {
        m_Context->GUIManager().ValidateAllGUIs();
        SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
        std::string document =
            m_Context->ParameterXml().Build(*m_Context, parameterPath, ParameterXmlOptions);
        platform::runtime::Parameters& parameters = m_Context->Parameters();
        ChannelTrace(proc, XmlBlock(document));
        ElementPtr bytes = parameters.GetElement(BusMasterConfigurationPartPath);
        ElementPtr text = parameters.GetElement(WholeStringPath);
        ChannelTrace(proc,
                     "BUSMASTER..._PARAM_NAME: " +
                         (bytes ? datamodel::ByteArrayToHexStr(bytes->IPrivateDataElement_TransientValue())
                                : std::string()));
        ChannelTrace(proc, "SlaveBusParamSet_WholeString: " +
                               (text ? platform::com::CStr(text->IPrivateDataElement_TransientValue())
                                     : std::string()));
        Trace(proc, "");
        return document;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

std::string DTMMain::SlaveSetSnapshot() {
    platform::runtime::Parameters& parameters = m_Context->Parameters();
    std::string snapshot;
    int32_t count = 0;
    if (auto numberFB =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement(NumberFBPath))) {
        count = platform::com::CLng(numberFB->InitialValue);
    }
    // More slots than the device has would name elements that do not exist.
    count = std::clamp<int32_t>(count, 0, MaxFunctionBlockSlots);
    for (int16_t i = 1; i <= count; ++i) {
        ElementPtr choice = parameters.GetElement(ModuleChoicePath(i));
        snapshot +=
            "FB" + std::to_string(i) + ": " +
            (choice ? platform::com::CStr(choice->IPrivateDataElement_TransientValue()) : std::string()) +
            CrLf;
    }
    ElementPtr text = parameters.GetElement(WholeStringPath);
    snapshot +=
        (text ? platform::com::CStr(text->IPrivateDataElement_TransientValue()) : std::string()) + CrLf;
    return snapshot;
}

bool DTMMain::IDtmParameter_SetParameters(const std::string& parameterPath, const std::string& xmlDocument) {
    constexpr std::string_view proc = "IDtmParameter_SetParameters";
    if (!Allowed(Working, proc)) {
        return false;
    }
    try {
        platform::runtime::Parameters& parameters = m_Context->Parameters();
        auto busMasterHex = [&] {
            ElementPtr bytes = parameters.GetElement(BusMasterConfigurationPartPath);
            return bytes ? datamodel::ByteArrayToHexStr(bytes->IPrivateDataElement_TransientValue())
                         : std::string();
        };
        ChannelTrace(proc,
                     "Parameter settings at functions begin: " + std::string(CrLf) + SlaveSetSnapshot());
        ChannelTrace(proc, "BUSMASTER..._PARAM_NAME: " + busMasterHex());
        ChannelTrace(proc, "ParameterPath= " + parameterPath);
        ChannelTrace(proc, XmlBlock(xmlDocument));

        bool answer = false;
        {
            // The bracket is closed on every path: an open one would keep the container "updating" for the
            // rest of the session (and with it the mirrors that wait for the end of an update).
            struct UpdateBracket {
                platform::runtime::Parameters& parameters;
                explicit UpdateBracket(platform::runtime::Parameters& p) : parameters(p) {
                    parameters.BeginUpdate();
                }
                ~UpdateBracket() { parameters.EndUpdate(); }
                UpdateBracket(const UpdateBracket&) = delete;
                UpdateBracket& operator=(const UpdateBracket&) = delete;
            } bracket(parameters);
            try {
                answer = m_Context->ParameterXml().Apply(xmlDocument, *m_Context, parameterPath,
                                                         ParameterXmlOptions);
            } catch (const std::exception& e) {
                TraceError(proc, e);
                answer = false;
            }
            try {
                // The hex text follows the bytes the document carried; a set that is no valid slave parameter
                // set is refused there and the old set stays.
                if (!CopyBusMasterConfigurationToWholeString(parameters)) {
                    answer = false;
                }
                parameters.NotifyDataChanged(parameters.GetElement(WholeStringPath), "");
            } catch (const std::exception& e) {
                TraceError(proc, e);
                answer = false;
            }
        }
        Trace(proc, "");
        ChannelTrace(proc, "Parameter settings at functions end: " + std::string(CrLf) + SlaveSetSnapshot());
        ChannelTrace(proc, "BUSMASTER..._PARAM_NAME: " + busMasterHex());
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtmOnlineParameter_UploadRequest(const std::string& invokeId,
                                                const std::string& parameterPath) {
    constexpr std::string_view proc = "IDtmOnlineParameter_UploadRequest";
    if (!Allowed({CommunicationSet, GoingOnline, Online}, proc)) {
        return false;
    }
    try {
        m_Context->GUIManager().ValidateAllGUIs();
        const bool answer = m_Context->OnlineParameter().UploadRequest(invokeId, parameterPath);
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtmOnlineParameter_DownloadRequest(const std::string& invokeId,
                                                  const std::string& parameterPath) {
    constexpr std::string_view proc = "IDtmOnlineParameter_DownloadRequest";
    if (!Allowed({CommunicationSet, GoingOnline, Online}, proc)) {
        return false;
    }
    try {
        m_Context->GUIManager().ValidateAllGUIs();
        const bool answer = m_Context->OnlineParameter().DownloadRequest(invokeId, parameterPath);
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

bool DTMMain::IDtmOnlineParameter_CancelAction(const std::string& invokeId) {
    constexpr std::string_view proc = "IDtmOnlineParameter_CancelAction";
    if (!Allowed(WithChannel, proc)) {
        return false;
    }
    try {
        const bool answer = m_Context->OnlineParameter().CancelAction(invokeId);
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

std::shared_ptr<platform::fdt::FdtChannelCollection> DTMMain::IDtmChannel_GetChannels() {
    constexpr std::string_view proc = "IDtmChannel_GetChannels";
    if (!Allowed(Working, proc)) {
        return std::make_shared<platform::fdt::FdtChannelCollection>();
    }
    try {
        SynchronizeChannelsWithSlaveBusParamSet(*m_Context);
        std::shared_ptr<platform::fdt::FdtChannelCollection> channels =
            m_Context->Parameters().Channels().FdtChannels();
        for (int32_t i = 1; i <= channels->Count(); ++i) {
            ChannelTrace(
                "IDtmParameter_GetChannels",
                XmlBlock(channels->Item(i)->IFdtChannel_GetChannelParameters("", ProfibusDPProtocolId)));
        }
        Trace(proc, "");
        return channels;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return std::make_shared<platform::fdt::FdtChannelCollection>();
    }
}

std::string DTMMain::IDtmDocumentation_GetDocumentation(const std::string& functionCall) {
    constexpr std::string_view proc = "IDtmDocumentation_GetDocumentation";
    if (!Allowed(Working, proc)) {
        return {};
    }
    try {
        m_Context->GUIManager().ValidateAllGUIs();
        std::string answer;
        platform::runtime::FunctionCallHelper call;
        if (call.Parse(functionCall, *m_Context)) {
            answer = m_FunctionMan->IPrivateFunctions_GetDocumentation(*m_Context, call);
        }
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

std::string DTMMain::IDtmActiveXInformation_GetActiveXProgId(const std::string& functionCall) {
    constexpr std::string_view proc = "IDtmActiveXInformation_GetActiveXProgId";
    if (!Allowed(Working, proc)) {
        return {};
    }
    try {
        platform::runtime::FunctionCallHelper call;
        if (call.Parse(functionCall, *m_Context)) {
            std::string progId = m_FunctionMan->IPrivateFunctions_GetActiveXProgId(*m_Context, call);
            Trace(proc, "ProgId ok");
            return progId;
        }
        Trace(proc, "ProgId empty");
        return {};
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

std::string DTMMain::IDtmActiveXInformation_GetActiveXGuid(const std::string& functionCall) {
    constexpr std::string_view proc = "IDtmActiveXInformation_GetActiveXGuid";
    if (!Allowed(Working, proc)) {
        return {};
    }
    try {
        const std::string progId = IDtmActiveXInformation_GetActiveXProgId(functionCall);
        std::string answer;
        if (!progId.empty()) {
            answer = platform::com::ClassRegistry::Instance().ClassId(progId);
        }
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return {};
    }
}

// ---- Frame data-set events
// ----------------------------------------------------------------------------------

void DTMMain::IFdtEvents_OnChildParameterChanged(const std::string& systemTag) {
    constexpr std::string_view proc = "IFdtEvents_OnChildParameterChanged";
    if (!Allowed(Working, proc)) {
        return;
    }
    try {
        m_Context->Parameters().OnChildParameterChanged(systemTag);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

void DTMMain::IFdtEvents_OnParameterChanged(const std::string& systemTag, const std::string& parameterPath) {
    constexpr std::string_view proc = "IFdtEvents_OnParameterChanged";
    if (!Allowed(Working, proc)) {
        return;
    }
    try {
        m_Context->Parameters().OnParameterChanged(systemTag, parameterPath);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

void DTMMain::IFdtEvents_OnLockDataSet(const std::string& systemTag, const std::string& parameterPath) {
    constexpr std::string_view proc = "IFdtEvents_OnLockDataSet";
    if (!Allowed(Working, proc)) {
        return;
    }
    try {
        m_Context->Parameters().OnLockDataSet(systemTag, parameterPath);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

bool DTMMain::IFdtEvents_OnUnlockDataSet(const std::string& systemTag, const std::string& parameterPath) {
    constexpr std::string_view proc = "IFdtEvents_OnUnlockDataSet";
    if (!Allowed(Working, proc)) {
        return false;
    }
    try {
        const bool answer = m_Context->Parameters().OnUnlockDataSet(systemTag, parameterPath);
        Trace(proc, "");
        return answer;
    } catch (const std::exception& e) {
        TraceError(proc, e);
        return false;
    }
}

// ---- Communication events
// ------------------------------------------------------------------------------------

void DTMMain::ShowInMonitor(const std::string& procName, const std::string& response) {
    // Guarded: a failing diagnostic view must never keep the response from the communication manager, or the
    // waiting process (a cycle, a transfer, the shutdown disconnect) would never complete.
    try {
        auto state = std::dynamic_pointer_cast<DTMState>(m_Context->DTMState());
        if (!state || state->MonitorInvokeID.empty()) {
            return;
        }
        auto monitor = std::dynamic_pointer_cast<ITransactionMonitor>(
            m_Context->GUIManager().GetGUI(state->MonitorInvokeID));
        if (monitor) {
            monitor->DisplayTransactionResponse(response);
        }
    } catch (const std::exception& e) {
        TraceError(procName, e);
    }
}

void DTMMain::IFdtCommunicationEvents_OnConnectResponse(const std::string& invokeId,
                                                        const std::string& response) {
    constexpr std::string_view proc = "IFdtCommunicationEvents_OnConnectResponse";
    auto self = shared_from_this();
    ShowInMonitor(std::string(proc), response);
    try {
        m_Context->CommManager().OnConnectResponse(invokeId, response);
        Trace(proc, response);
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

void DTMMain::IFdtCommunicationEvents_OnTransactionResponse(const std::string& invokeId,
                                                            const std::string& response) {
    constexpr std::string_view proc = "IFdtCommunicationEvents_OnTransactionResponse";
    auto self = shared_from_this();
    ShowInMonitor(std::string(proc), response);
    try {
        m_Context->CommManager().OnTransactionResponse(invokeId, response);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

void DTMMain::IFdtCommunicationEvents_OnDisconnectResponse(const std::string& invokeId,
                                                           const std::string& response) {
    constexpr std::string_view proc = "IFdtCommunicationEvents_OnDisconnectResponse";
    auto self = shared_from_this();
    ShowInMonitor(std::string(proc), response);
    try {
        m_Context->CommManager().OnDisconnectResponse(invokeId, response);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

void DTMMain::IFdtCommunicationEvents_OnAbort(const std::string& abort) {
    constexpr std::string_view proc = "IFdtCommunicationEvents_OnAbort";
    auto self = shared_from_this();
    try {
        m_Context->CommManager().OnAbort(abort);
        Trace(proc, "");
    } catch (const std::exception& e) {
        TraceError(proc, e);
    }
}

} // namespace dtm
