#include "platform/runtime/FunctionFilters.h"

#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"

#include <vector>

namespace platform::runtime {

void FunctionFilters::SetFilter(const std::string& name, int32_t word, int32_t /*reserved*/) {
    m_Filters[name] = word;
}

void FunctionFilters::RemoveFilter(const std::string& name) {
    m_Filters.erase(name);
}

std::optional<int32_t> FunctionFilters::Filter(const std::string& name) const {
    auto it = m_Filters.find(name);
    if (it == m_Filters.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool FunctionFilters::IsOffered(const std::string& name) const {
    const auto word = Filter(name);
    return !word || ((*word & ffHidden) == 0 && (*word & ffUsable) != 0);
}

namespace {

// Removes the filtered elements below node (with their sub-trees) and the "filter" attributes of the kept.
void ApplyFilters(const FunctionFilters& filters, platform::xml::XmlNode node) {
    std::vector<platform::xml::XmlNode> removed;
    for (platform::xml::XmlNode child : node.ChildNodes()) {
        if (child.NodeType() != platform::xml::XmlNodeType::Element) {
            continue;
        }
        if (const auto group = child.GetAttribute("filter")) {
            if (!filters.IsOffered(*group)) {
                removed.push_back(child);
                continue;
            }
            child.RemoveAttribute("filter");
        }
        ApplyFilters(filters, child);
    }
    for (const platform::xml::XmlNode& child : removed) {
        node.RemoveChild(child);
    }
}

} // namespace

std::string FunctionFilters::BuildFunctions(DTMContext& context, const std::string& templateName) const {
    platform::xml::XmlDocument document = detail::LoadDataDocument(context, templateName, "FunctionFilters");
    platform::xml::XmlNode root = document.DocumentElement();
    if (const auto group = root.GetAttribute("filter")) {
        // A filter on the document element itself would leave no document; it is simply dropped.
        root.RemoveAttribute("filter");
    }
    ApplyFilters(*this, root);
    detail::ResolveAttributeReferences(context, root);
    return detail::DocumentText(document);
}

} // namespace platform::runtime
