// FacadeSeams: hands the data model the facade's channel factory and slave parameter set handler.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

namespace datamodel {
class clsDataModel;
} // namespace datamodel

namespace dtm {

// Gives the model a clsChannelFactory and a SlaveBusParamSetHandler. Call it before the model's first
// CreateModel: the build creates the ten channels only when a factory is set, and the slave parameter set
// stays unhandled without the handler. The context is not consulted (kept for the callers that wire an
// instance's parts together in one place).
void InstallFacadeSeams(datamodel::clsDataModel& model, platform::runtime::DTMContext& context);

} // namespace dtm
