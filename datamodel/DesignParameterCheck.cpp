#include "datamodel/DesignParameterCheck.h"

#include "datamodel/clsParamLink.h"

#include <utility>

namespace datamodel {

platform::ui::DesignCheck ParameterTagCheck(const platform::runtime::Parameters& parameters,
                                            std::vector<ParameterTagHost> hosts) {
    return [&parameters, hosts = std::move(hosts)](const platform::ui::ViewDesign&,
                                                   const platform::ui::ControlDesign& control,
                                                   std::vector<platform::ui::DesignIssue>& issues) {
        if (control.kind != "ctlParameter") {
            return;
        }
        std::string where = control.kind + " " + control.name;
        if (control.index) {
            where += "(" + std::to_string(*control.index) + ")";
        }
        const auto tag = control.props.ReadProperty("parametertag", platform::com::Variant());
        if (tag.Type() != platform::com::VarType::String || tag.AsString().empty()) {
            issues.push_back({where, "has no parameter tag"});
            return;
        }
        for (const auto& host : hosts) {
            const std::string path =
                SubstituteParameterTag(tag.AsString(), host.index, host.channel, host.prefix);
            if (!parameters.GetElement(path)) {
                issues.push_back(
                    {where, "parameter tag \"" + tag.AsString() + "\" names no element: \"" + path + "\""});
            }
        }
    };
}

} // namespace datamodel
