#include "dtm/FacadeSeams.h"

#include "datamodel/clsDataModel.h"
#include "dtm/SlaveBusParamSet.h"
#include "dtm/clsChannel.h"

#include <memory>

namespace dtm {

void InstallFacadeSeams(datamodel::clsDataModel& model, platform::runtime::DTMContext& /*context*/) {
    model.ChannelFactory(std::make_shared<clsChannelFactory>());
    model.SlaveBusParamSetHandler(std::make_shared<SlaveBusParamSetHandler>());
}

} // namespace dtm
