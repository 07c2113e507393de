#include "dtm/DTMMainClasses.h"

#include "dtm/DTMMain.h"
#include "platform/com/ClassRegistry.h"

namespace dtm {

void RegisterDTMMainClasses(platform::com::ClassRegistry& registry) {
    registry.Register("DTMMain",
                      [] { return std::static_pointer_cast<platform::com::Object>(DTMMain::Create()); });
}

} // namespace dtm
