// ctlDiagBlockInfo: the block information page, tag, static revision and mode of every block of the device.
#pragma once

#include "views/online/OnlineViewsB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace views {

// A fixed table of the physical, transducer, AI and two totalizer blocks plus the AI block's simulation
// switch, read as the page opens, on demand and cyclically. The rows are fixed by the design, while the
// request list follows the block kinds of the data set.
class ctlDiagBlockInfo : public clsReadOnlyOnlinePage, public IPrivateGUICycle {
public:
    static constexpr const char* ClassNameText = "ctlDiagBlockInfo";

    ctlDiagBlockInfo();

    void IPrivateGUICycle_SetCyclicRefresh(int32_t mode) override { SetCyclicRefresh(mode); }
    void IPrivateGUICycle_SetCycleTime(int32_t milliseconds) override { SetCycleTime(milliseconds); }

    // The mode is always read as the whole MODE_BLK record; a function block whose kind is neither AI nor
    // totalizer is left out.
    std::vector<std::string> RequestPaths(platform::runtime::DTMContext& context) const override;
};

} // namespace views
