// DeviceCommands: running the command value of "PHYS/FACTORY_RESET" (factory reset, warm start, bus-address
// reset) after the user confirmed it.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <memory>

namespace datamodel {

// The caller has set the command code as the transient value of "PHYS/FACTORY_RESET". Asks the user
// (Yes/No, default No) with "acknowledge_execute_action" and the command's value-list text; on Yes and a
// group that is not busy, opens the connection, adds the command write and the DIAGNOSIS and
// DIAGNOSIS_EXTENSION reads (only when the opening succeeded) and starts the group one-shot with
// notification. A start that does not succeed (the group answers non-zero also for a group without
// connection or requests) closes the group and shows "error_at_write_status". The callback hears of the
// completion. A missing "PHYS/FACTORY_RESET" raises error 91.
void ExecuteFactoryResetCommand(const std::shared_ptr<platform::runtime::IPrivateProcess>& callback,
                                platform::runtime::DTMContext& context,
                                platform::runtime::TransGrp& transGrp);

} // namespace datamodel
