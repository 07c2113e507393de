// DesignParameterCheck: a view-design check that every parameter control's tag names an element of the
// data model, for every block a host gives the page.
#pragma once

#include "platform/runtime/Parameters.h"
#include "platform/ui/ViewDesign.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datamodel {

// One way a host shows a page: the values of "%d", "%ch" and "%blk" in its parameter tags.
struct ParameterTagHost {
    int32_t index = 0;
    std::string channel;
    std::string prefix;
};

// The check for LintDesign: a ctlParameter whose tag, substituted for one of the hosts, names no element
// of the container is reported with the path it named; a control without a tag is reported too, since
// it could never be bound. The container must outlive the check.
platform::ui::DesignCheck ParameterTagCheck(const platform::runtime::Parameters& parameters,
                                            std::vector<ParameterTagHost> hosts);

} // namespace datamodel
