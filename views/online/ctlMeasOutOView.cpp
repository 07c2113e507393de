#include "views/online/ctlMeasOutOView.h"

namespace views {

ctlMeasOutOView::ctlMeasOutOView()
    : clsReadOnlyOnlinePage(
          ClassNameText,
          PageOptions{.HasCycle = true, .MarksParameterControls = true, .AIRowLabel = "lblAI1"}) {}

std::vector<std::string> ctlMeasOutOView::RequestPaths(platform::runtime::DTMContext& context) const {
    (void)context;
    return {"FUNC/1/AI/OUT/", "FUNC/1/AI/SIMULATE/", "FUNC/2/TOT/TOTAL/", "FUNC/3/TOT/TOTAL/",
            "PHYS/DIAGNOSIS"};
}

} // namespace views
