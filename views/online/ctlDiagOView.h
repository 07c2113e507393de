// ctlDiagOView: the diagnosis overview page, the device's identity, access level and diagnosis bits.
#pragma once

#include "views/online/OnlineViewsB.h"

#include <string>
#include <vector>

namespace views {

// The physical block's identity, the access level and the diagnosis with its extension as bit lists,
// read as the page opens (with a channel) and on demand; the page has no cyclic refresh.
class ctlDiagOView : public clsReadOnlyOnlinePage {
public:
    static constexpr const char* ClassNameText = "ctlDiagOView";

    ctlDiagOView();

    // The diagnosis is requested twice, ninth and last, as the device expects the list.
    std::vector<std::string> RequestPaths(platform::runtime::DTMContext& context) const override;
};

} // namespace views
