#include "datamodel/DeviceCommands.h"

#include "datamodel/LanguageHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/TransGrp.h"

namespace datamodel {
namespace {

constexpr int32_t YesNoQuestionDefaultNo =
    platform::runtime::vbYesNo | platform::runtime::vbQuestion | platform::runtime::vbDefaultButton2; // 292

platform::runtime::ElementPtr Required(platform::runtime::Parameters& parameters, const char* path) {
    auto element = parameters.GetElement(path);
    if (!element) {
        throw platform::com::ComError(91, {}, "ExecuteFactoryResetCommand");
    }
    return element;
}

} // namespace

void ExecuteFactoryResetCommand(const std::shared_ptr<platform::runtime::IPrivateProcess>& callback,
                                platform::runtime::DTMContext& context,
                                platform::runtime::TransGrp& transGrp) {
    auto& parameters = context.Parameters();
    auto command = Required(parameters, "PHYS/FACTORY_RESET");
    auto commandElement = std::dynamic_pointer_cast<clsDataElement>(command);
    const std::string commandText = commandElement ? GetEnumText(*commandElement) : std::string{};
    const std::string question =
        GetLangText(context, "acknowledge_execute_action", platform::com::Variant(commandText));
    if (context.MsgBox(question, YesNoQuestionDefaultNo) != platform::runtime::vbYes) {
        return;
    }
    if (transGrp.Busy() != 0) {
        return;
    }
    if (transGrp.OpenConnection() == 0) {
        transGrp.AddRequest(command, true);
        transGrp.AddRequest(Required(parameters, "PHYS/DIAGNOSIS"), false);
        transGrp.AddRequest(Required(parameters, "PHYS/DIAGNOSIS_EXTENSION"), false);
    }
    // 6: started, the requests wait for the connection being made (the first command of a session).
    const int32_t started = transGrp.Start(callback, true, true);
    if (started != platform::runtime::crOk && started != platform::runtime::crPending) {
        transGrp.Close();
        context.MsgBox(GetLangText(context, "error_at_write_status"), platform::runtime::vbOKOnly);
    }
}

} // namespace datamodel
