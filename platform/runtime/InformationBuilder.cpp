#include "platform/runtime/InformationBuilder.h"

#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentHelpers.h"
#include "platform/runtime/IPrivateDataModel.h"

namespace platform::runtime {

namespace {

std::string DateText(const platform::com::Variant& date) {
    if (date.Type() != platform::com::VarType::Date) {
        return {};
    }
    // xs:date: the day of the DTM's release, without a time.
    return XmlHelper::VariantToXmlText(date).substr(0, 10);
}

} // namespace

std::string InformationBuilder::Build(DTMContext& context) const {
    platform::xml::XmlDocument document =
        detail::LoadDataDocument(context, "DTMInformation", "InformationBuilder");
    platform::xml::XmlNode root = document.DocumentElement();
    platform::xml::XmlNode info = root.SelectSingleNode("DtmInfo");
    if (!info) {
        info = root.AppendElement("DtmInfo");
    }
    if (auto model = context.Parameters().DataModel()) {
        platform::xml::XmlNode version = info.SelectSingleNode("fdt:VersionInformation");
        if (version) {
            info.RemoveChild(version);
        }
        version = document.CreateElement("fdt:VersionInformation");
        version.SetAttribute("name", model->IPrivateDataModel_DTMName());
        version.SetAttribute("vendor", model->IPrivateDataModel_DTMVendor());
        version.SetAttribute("version", model->IPrivateDataModel_DTMVersion());
        version.SetAttribute("date", DateText(model->IPrivateDataModel_DTMDate()));
        version.SetAttribute("descriptor", model->IPrivateDataModel_DTMDescriptor());
        // The DTM's own version comes first, before its device types.
        const platform::xml::XmlNode first = info.FirstChild();
        info.AppendChild(version);
        if (first) {
            for (platform::xml::XmlNode child : info.ChildNodes()) {
                if (child == version) {
                    break;
                }
                info.AppendChild(child);
            }
        }
    }
    return detail::DocumentText(document);
}

} // namespace platform::runtime
