#include "platform/runtime/DocumentationBuilder.h"

#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <utility>
#include <vector>

namespace platform::runtime {

namespace {

using Substitutions = std::vector<std::pair<std::string, std::string>>;

void Substitute(platform::xml::XmlNode node, const Substitutions& substitutions) {
    if (node.NodeType() != platform::xml::XmlNodeType::Element) {
        return;
    }
    for (const platform::xml::XmlNode& attribute : node.Attributes()) {
        std::string value = attribute.Text();
        if (value.find('%') == std::string::npos) {
            continue;
        }
        for (const auto& [from, to] : substitutions) {
            detail::ReplaceAll(value, from, to);
        }
        node.SetAttribute(attribute.NodeName(), value);
    }
    for (const platform::xml::XmlNode& child : node.ChildNodes()) {
        Substitute(child, substitutions);
    }
}

} // namespace

std::string DocumentationBuilder::Build(DTMContext& context, const std::string& templateName, int32_t mask,
                                        const std::string& title) const {
    platform::xml::XmlDocument document =
        detail::LoadDataDocument(context, templateName, "DocumentationBuilder");
    platform::xml::XmlNode root = document.DocumentElement();
    platform::xml::XmlNode parameterSet =
        root.NodeName() == "ParameterSet" ? root : root.SelectSingleNode(".//ParameterSet");
    if (!parameterSet) {
        throw platform::com::ComError(detail::errFileNotFound,
                                      "The documentation template \"" + templateName +
                                          "\" has no ParameterSet.",
                                      "DocumentationBuilder");
    }
    const auto model = context.Parameters().DataModel();
    Substitute(root, {{"%systemTag%", context.SystemTag},
                      {"%dtmName%", model ? model->IPrivateDataModel_DTMName() : std::string()},
                      {"%deviceTypeName%", context.DTMDeviceInfo().DeviceTypeName},
                      {"%title%", title}});
    if (mask != 0) {
        // A copy: an element's document writer must not be able to invalidate the walk.
        const std::vector<ElementPtr> elements = context.Parameters().Elements();
        for (const ElementPtr& element : elements) {
            if ((element->IPrivateDataElement_ElementMode() & mask) == 0) {
                continue;
            }
            platform::xml::XmlNode variable = parameterSet.AppendElement("fdt:DtmVariable");
            variable.SetAttribute("name", element->IPrivateDataElement_Name());
            element->IPrivateDataElement_WriteToDocVariable(variable, context);
        }
    }
    detail::ResolveAttributeReferences(context, root);
    return detail::DocumentText(document);
}

} // namespace platform::runtime
