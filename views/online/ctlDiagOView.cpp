#include "views/online/ctlDiagOView.h"

namespace views {

ctlDiagOView::ctlDiagOView() : clsReadOnlyOnlinePage(ClassNameText, PageOptions{}) {}

std::vector<std::string> ctlDiagOView::RequestPaths(platform::runtime::DTMContext& context) const {
    (void)context;
    return {"PHYS/TAG_DESC",           "PHYS/DEVICE_MAN_ID",
            "PHYS/DEVICE_ID",          "PHYS/DEVICE_SER_NUM",
            "PHYS/SOFTWARE_REVISION",  "PHYS/HARDWARE_REVISION",
            "PHYS/DEVICE_INSTAL_DATE", "PHYS/MANU/ACCESS_LEVEL",
            "PHYS/DIAGNOSIS",          "PHYS/DIAGNOSIS_EXTENSION",
            "PHYS/DIAGNOSIS"};
}

} // namespace views
