// ctlMeasOutOView: the outputs overview page, the outputs of all three function blocks at one glance.
#pragma once

#include "views/online/OnlineViewsB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace views {

// Output value and quality of AI block 1 with its simulation switch, and the totals and qualities of
// totalizer blocks 2 and 3, read on demand and cyclically. Every tag names its block, so the page has no
// block of its own; the AI row's caption carries the AI block's channel text as of the last language step.
class ctlMeasOutOView : public clsReadOnlyOnlinePage, public IPrivateGUICycle {
public:
    static constexpr const char* ClassNameText = "ctlMeasOutOView";

    ctlMeasOutOView();

    void IPrivateGUICycle_SetCyclicRefresh(int32_t mode) override { SetCyclicRefresh(mode); }
    void IPrivateGUICycle_SetCycleTime(int32_t milliseconds) override { SetCycleTime(milliseconds); }

    std::vector<std::string> RequestPaths(platform::runtime::DTMContext& context) const override;
};

} // namespace views
