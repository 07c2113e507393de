#include "apps/frame/core/Project.h"

#include "apps/devsim/SimulatedDevice.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/os/TextFile.h"
#include "platform/xml/PropertyBagXml.h"

#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace frame {

namespace {

constexpr const char* ProjectRoot = "DtmFrameProject";
constexpr const char* DeviceRoot = "SimulatedDeviceMemory";

// Parses outside text without a DTD: pugixml expands no entities beyond the predefined ones, and a
// document that declares a DOCTYPE is refused outright.
bool ParseDocument(const std::string& xml, pugi::xml_document& document, std::string* error) {
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype);
    if (!result) {
        if (error) {
            // pugixml reports a byte offset; count lines so the message points at the place.
            std::size_t line = 1, column = 1;
            for (std::ptrdiff_t i = 0; i < result.offset && i < static_cast<std::ptrdiff_t>(xml.size());
                 ++i) {
                if (xml[static_cast<std::size_t>(i)] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            *error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                     result.description();
        }
        return false;
    }
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype) {
            if (error) {
                *error = "a DTD is not allowed";
            }
            return false;
        }
    }
    return true;
}

std::string Serialise(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool Fail(std::string* error, std::string text) {
    if (error) {
        *error = std::move(text);
    }
    return false;
}

} // namespace

ProjectInstance* Project::Find(const std::string& systemTag) {
    for (ProjectInstance& instance : Instances) {
        if (instance.SystemTag == systemTag) {
            return &instance;
        }
    }
    return nullptr;
}

std::string Project::ToXml() const {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(ProjectRoot);
    root.append_attribute("version") = "1";
    for (const ProjectInstance& instance : Instances) {
        pugi::xml_node node = root.append_child("Instance");
        node.append_attribute("systemTag") = instance.SystemTag.c_str();
        node.append_attribute("progId") = instance.ProgId.c_str();
        pugi::xml_document bag;
        const std::string bagXml = platform::xml::SavePropertyBag(instance.Bag);
        bag.load_buffer(bagXml.data(), bagXml.size());
        node.append_copy(bag.document_element());
    }
    return Serialise(document);
}

bool Project::FromXml(const std::string& xml, std::string* error) {
    pugi::xml_document document;
    std::string reason;
    if (!ParseDocument(xml, document, &reason)) {
        return Fail(error, reason);
    }
    const pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != ProjectRoot) {
        return Fail(error, std::string("the root element is not ") + ProjectRoot);
    }
    if (std::string(root.attribute("version").value()) != "1") {
        return Fail(error,
                    "unknown project version '" + std::string(root.attribute("version").value()) + "'");
    }
    std::vector<ProjectInstance> instances;
    std::set<std::string> tags;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (std::string(node.name()) != "Instance") {
            return Fail(error, "unknown element '" + std::string(node.name()) + "'");
        }
        ProjectInstance instance;
        instance.SystemTag = node.attribute("systemTag").value();
        instance.ProgId = node.attribute("progId").value();
        if (instance.SystemTag.empty() || instance.ProgId.empty()) {
            return Fail(error, "an instance lacks its system tag or class");
        }
        if (!tags.insert(instance.SystemTag).second) {
            return Fail(error, "the system tag '" + instance.SystemTag + "' occurs twice");
        }
        const pugi::xml_node bagNode = node.child("PropertyBag");
        if (!bagNode) {
            return Fail(error, "the instance '" + instance.SystemTag + "' has no property bag");
        }
        pugi::xml_document bagDocument;
        bagDocument.append_copy(bagNode);
        std::string bagError;
        if (!platform::xml::LoadPropertyBag(Serialise(bagDocument), instance.Bag, &bagError)) {
            return Fail(error, "the property bag of '" + instance.SystemTag + "' is damaged: " + bagError);
        }
        instances.push_back(std::move(instance));
    }
    Instances = std::move(instances);
    return true;
}

bool Project::Load(const std::string& path, std::string* error) {
    std::string text;
    if (const std::error_code code = platform::os::ReadFileBytes(path, text)) {
        return Fail(error, "cannot read project file '" + path + "': " + code.message());
    }
    std::string reason;
    if (!FromXml(text, &reason)) {
        return Fail(error, "project file '" + path + "' is damaged: " + reason);
    }
    return true;
}

bool Project::Save(const std::string& path, std::string* error) const {
    std::string xml;
    try {
        xml = ToXml();
    } catch (const std::exception& e) {
        return Fail(error, "cannot store the project: " + std::string(e.what()));
    }
    if (const std::error_code code =
            platform::os::WriteTextFile(path, xml, platform::os::TextEncoding::Utf8)) {
        return Fail(error, "cannot write project file '" + path + "': " + code.message());
    }
    return true;
}

std::string DeviceFilePath(const std::string& projectPath) {
    return projectPath + ".device";
}

bool SaveDeviceMemory(devsim::SimulatedDevice& device, const std::string& path, std::string* error) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(DeviceRoot);
    root.append_attribute("version") = "1";
    root.append_attribute("busAddress") = static_cast<unsigned>(device.BusAddress());
    for (const auto& [address, entry] : device.Image().Entries()) {
        pugi::xml_node node = root.append_child("Entry");
        node.append_attribute("name") = entry.name.c_str();
        node.append_attribute("data") = platform::fdt::BytesToHex(device.Memory(address)).c_str();
    }
    if (const std::error_code code =
            platform::os::WriteTextFile(path, Serialise(document), platform::os::TextEncoding::Utf8)) {
        return Fail(error, "cannot write device file '" + path + "': " + code.message());
    }
    return true;
}

bool LoadDeviceMemory(devsim::SimulatedDevice& device, const std::string& path, std::string* error) {
    std::string text;
    if (const std::error_code code = platform::os::ReadFileBytes(path, text)) {
        return Fail(error, "cannot read device file '" + path + "': " + code.message());
    }
    const std::string damaged = "device file '" + path + "' is damaged: ";
    pugi::xml_document document;
    std::string reason;
    if (!ParseDocument(text, document, &reason)) {
        return Fail(error, damaged + reason);
    }
    const pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != DeviceRoot || std::string(root.attribute("version").value()) != "1") {
        return Fail(error, damaged + "not a version 1 device memory");
    }
    const unsigned busAddress = root.attribute("busAddress").as_uint(1000);
    if (busAddress > 126) {
        return Fail(error, damaged + "bad bus address");
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
    for (const pugi::xml_node& node : root.children("Entry")) {
        const std::string name = node.attribute("name").value();
        const devsim::ImageEntry* entry = device.Image().FindByName(name);
        if (!entry) {
            return Fail(error, damaged + "unknown entry '" + name + "'");
        }
        std::optional<std::vector<uint8_t>> bytes = platform::fdt::HexToBytes(node.attribute("data").value());
        if (!bytes || bytes->size() != entry->initial.size()) {
            return Fail(error, damaged + "bad data of '" + name + "'");
        }
        entries.emplace_back(name, std::move(*bytes));
    }
    for (auto& [name, bytes] : entries) {
        device.SetMemory(name, std::move(bytes));
    }
    device.SetBusAddress(static_cast<uint8_t>(busAddress));
    return true;
}

} // namespace frame
