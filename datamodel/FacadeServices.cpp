#include "datamodel/FacadeServices.h"

#include "platform/runtime/DTMContext.h"

namespace datamodel {

void UpdateNavigationStructure(platform::runtime::DTMContext& context) {
    auto state = context.DTMState();
    if (auto* navigation = dynamic_cast<INavigationStructure*>(state.get())) {
        navigation->UpdateNavigationStructure(context);
    }
}

} // namespace datamodel
