#include "platform/runtime/ParameterXml.h"

#include "platform/com/ComError.h"
#include "platform/com/PropertyBag.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"
#include "platform/runtime/IPrivateDataElement.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace platform::runtime {

namespace {

bool IsRecordNode(const std::string& path) {
    return !path.empty() && path.back() == '/';
}

bool IsInternal(const std::string& path) {
    return path.starts_with("~/");
}

bool IsCarried(const std::string& path, const std::string& parameterPath, int32_t options) {
    return path.starts_with(parameterPath) && !IsRecordNode(path) &&
           (!IsInternal(path) || (options & pxoInternalElements) != 0);
}

// The display text of a variable node as the elements write and read it.
std::optional<std::string> DisplayText(const platform::xml::XmlNode& variable) {
    const platform::xml::XmlNode display = variable.SelectSingleNode("fdt:Value/fdt:Display");
    return display ? display.GetAttribute("string") : std::nullopt;
}

// What Build would write for the element now.
std::optional<std::string> CurrentDisplayText(const ElementPtr& element, DTMContext& context) {
    platform::xml::XmlDocument scratch;
    platform::xml::XmlNode variable = scratch.AppendChild(scratch.CreateElement("fdt:DtmVariable"));
    variable.SetAttribute("name", element->IPrivateDataElement_Name());
    element->IPrivateDataElement_WriteToDtmVariable(variable, context);
    return DisplayText(variable);
}

// Tries the variable on the element and undoes it: the element's stored form (value, unit, flags)
// is taken through its own property-bag writer and put back with its reader, and the values and flags
// that those touch are restored through the interface. The trial node carries only the value, so the
// element's descriptor and validity are not touched.
bool TryRead(const ElementPtr& element, const platform::xml::XmlNode& variable, DTMContext& context) {
    platform::xml::XmlDocument scratch;
    platform::xml::XmlNode trial = scratch.AppendChild(scratch.CreateElement("fdt:DtmVariable"));
    trial.SetAttribute("name", variable.GetAttribute("name").value_or(""));
    const platform::xml::XmlNode value = variable.SelectSingleNode("fdt:Value");
    if (value) {
        trial.AppendChild(value.CloneNode(true));
    }

    const platform::com::Variant transient = element->IPrivateDataElement_TransientValue();
    const platform::com::Variant persistent = element->IPrivateDataElement_PersistentValue();
    const platform::com::Variant device = element->IPrivateDataElement_DeviceValue();
    const int32_t flags = element->IPrivateDataElement_StatusFlags();
    platform::com::PropertyBag snapshot;
    element->IPrivateDataElement_WriteToPropBag(snapshot, context);

    bool accepted = false;
    std::exception_ptr failure;
    try {
        accepted = element->IPrivateDataElement_ReadFromDtmVariable(trial, context);
    } catch (...) {
        failure = std::current_exception();
    }
    element->IPrivateDataElement_ReadFromPropBag(snapshot, context);
    element->IPrivateDataElement_TransientValue(transient);
    element->IPrivateDataElement_PersistentValue(persistent);
    element->IPrivateDataElement_DeviceValue(device);
    element->IPrivateDataElement_StatusFlags(flags);
    if (failure) {
        return false;
    }
    return accepted;
}

// Equal as values (a Single and a Double of the same number are; a number and a text are not), so that
// a document that repeats the held values announces nothing.
bool SameValue(const platform::com::Variant& a, const platform::com::Variant& b) {
    using platform::com::VarType;
    if (platform::com::IdenticalValues(a, b)) {
        return true;
    }
    if ((a.Type() == VarType::String) != (b.Type() == VarType::String) || a.Type() == VarType::ByteArray ||
        b.Type() == VarType::ByteArray || a.Type() == VarType::Array || b.Type() == VarType::Array) {
        return false;
    }
    try {
        const auto order = platform::com::VbCompare(a, b);
        return order && *order == 0;
    } catch (const platform::com::ComError&) {
        return false;
    }
}

// The unit text of a display text ("12 [m3/h]" -> "[m3/h]"), "" when it carries none.
std::string UnitPart(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->back() != ']') {
        return {};
    }
    const std::size_t open = text->rfind('[');
    return open == std::string::npos ? std::string() : text->substr(open);
}

} // namespace

std::string ParameterXml::Build(DTMContext& context, const std::string& parameterPath,
                                int32_t options) const {
    platform::xml::XmlDocument document = detail::NewFdtDocument("DTMParameterSchema.xml");
    platform::xml::XmlNode parameter = document.DocumentElement().AppendElement("DtmParameter");
    parameter.SetAttribute("parameterPath", parameterPath);
    platform::xml::XmlNode set = parameter.AppendElement("ParameterSet");
    const std::vector<ElementPtr> elements = context.Parameters().GetElements(parameterPath);
    for (const ElementPtr& element : elements) {
        const std::string path = element->IPrivateDataElement_Name();
        if (!IsCarried(path, parameterPath, options)) {
            continue;
        }
        platform::xml::XmlNode variable = set.AppendElement("fdt:DtmVariable");
        variable.SetAttribute("name", path);
        element->IPrivateDataElement_WriteToDtmVariable(variable, context);
    }
    return detail::DocumentText(document);
}

bool ParameterXml::Apply(const std::string& document, DTMContext& context, const std::string& parameterPath,
                         int32_t options) const {
    auto parsed = detail::ParseFrameDocument(document);
    if (!parsed) {
        return false;
    }
    const platform::xml::XmlNode set =
        parsed->DocumentElement().SelectSingleNode("DtmParameter/ParameterSet");
    if (!set) {
        return false;
    }
    struct Change {
        ElementPtr element;
        platform::xml::XmlNode variable;
    };
    std::vector<Change> changes;
    for (const platform::xml::XmlNode& variable : set.ChildNodes()) {
        if (variable.NodeType() != platform::xml::XmlNodeType::Element) {
            continue;
        }
        if (variable.NodeName() != "fdt:DtmVariable") {
            return false;
        }
        const std::string path = variable.GetAttribute("name").value_or("");
        if (!IsCarried(path, parameterPath, options)) {
            return false;
        }
        ElementPtr element = context.Parameters().GetElement(path);
        if (!element) {
            return false;
        }
        const auto text = DisplayText(variable);
        if (!text) {
            return false;
        }
        if (TryRead(element, variable, context)) {
            changes.push_back(Change{std::move(element), variable});
        } else if (!text->empty() && CurrentDisplayText(element, context) != text) {
            // A value the element cannot read is accepted only as no value at all (an empty text, as Build
            // writes for an element that holds none) or as the unchanged value Build wrote; the element is
            // then left alone.
            return false;
        }
    }

    // Each element is announced once, after all values are in, and only when its value or unit changed.
    std::vector<ElementPtr> changed;
    for (const Change& change : changes) {
        const platform::com::Variant beforeValue = change.element->IPrivateDataElement_TransientValue();
        const auto beforeText = CurrentDisplayText(change.element, context);
        change.element->IPrivateDataElement_ReadFromDtmVariable(change.variable, context);
        const auto afterText = CurrentDisplayText(change.element, context);
        const bool same = SameValue(beforeValue, change.element->IPrivateDataElement_TransientValue()) &&
                          UnitPart(beforeText) == UnitPart(afterText);
        if (!same && std::find(changed.begin(), changed.end(), change.element) == changed.end()) {
            changed.push_back(change.element);
        }
    }
    for (const ElementPtr& element : changed) {
        try {
            context.Parameters().NotifyDataChanged(element);
        } catch (const std::exception& error) {
            context.ReportError("ParameterXml.Apply", error);
        }
    }
    return true;
}

} // namespace platform::runtime
