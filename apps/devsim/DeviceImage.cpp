#include "apps/devsim/DeviceImage.h"
#include "platform/com/HexText.h"

#include <charconv>
#include <stdexcept>

#include "platform/os/Paths.h"
#include "platform/xml/XmlDocument.h"

namespace devsim {

namespace {

[[noreturn]] void Fail(std::string_view origin, std::string_view what) {
    throw std::runtime_error(std::string(origin) + ": " + std::string(what));
}

std::string Required(const platform::xml::XmlNode& node, std::string_view name, std::string_view origin,
                     std::string_view where) {
    auto value = node.GetAttribute(name);
    if (!value) {
        Fail(origin, std::string(where) + ": attribute \"" + std::string(name) + "\" missing");
    }
    return *value;
}

uint8_t ByteNumber(const std::string& text, std::string_view origin, std::string_view where) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > 255) {
        Fail(origin, std::string(where) + ": \"" + text + "\" is no number from 0 to 255");
    }
    return static_cast<uint8_t>(value);
}

// Hex digits in pairs; blanks between pairs are allowed so long records can be grouped by field.
std::vector<uint8_t> HexBytes(const std::string& text, std::string_view origin, std::string_view where) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int high = platform::com::HexDigitValue(text[i]);
        int low = i + 1 < text.size() ? platform::com::HexDigitValue(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            Fail(origin, std::string(where) + ": data is not hex in pairs");
        }
        out.push_back(static_cast<uint8_t>(high * 16 + low));
        i += 2;
    }
    return out;
}

WriteAccess Access(const std::string& text, std::string_view origin, std::string_view where) {
    if (text == "no") {
        return WriteAccess::ReadOnly;
    }
    if (text == "yes") {
        return WriteAccess::Writable;
    }
    if (text == "extended") {
        return WriteAccess::Extended;
    }
    Fail(origin, std::string(where) + ": writable is \"" + text + "\", not no, yes or extended");
}

} // namespace

DeviceImage DeviceImage::Load(const std::string& path) {
    platform::xml::XmlDocument document;
    if (!document.Load(path)) {
        Fail(path, "cannot load: " + document.ParseError().reason);
    }
    return FromDocument(document, path);
}

DeviceImage DeviceImage::Parse(std::string_view xml, std::string_view origin) {
    platform::xml::XmlDocument document;
    if (!document.LoadXml(xml)) {
        Fail(origin, "cannot parse: " + document.ParseError().reason);
    }
    return FromDocument(document, origin);
}

DeviceImage DeviceImage::FromDocument(const platform::xml::XmlDocument& document, std::string_view origin) {
    auto root = document.DocumentElement();
    if (!root || root.NodeName() != "DeviceImage") {
        Fail(origin, "the document element is not DeviceImage");
    }
    DeviceImage image;
    int number = 0;
    for (const auto& node : root.ChildNodes()) {
        if (node.NodeType() != platform::xml::XmlNodeType::Element) {
            continue;
        }
        ++number;
        std::string where = "entry " + std::to_string(number);
        if (node.NodeName() != "Entry") {
            Fail(origin, where + ": unexpected element " + node.NodeName());
        }
        ImageEntry entry;
        entry.slot = ByteNumber(Required(node, "slot", origin, where), origin, where);
        entry.index = ByteNumber(Required(node, "index", origin, where), origin, where);
        entry.name = Required(node, "name", origin, where);
        where += " (" + entry.name + ")";
        std::string lengthText = Required(node, "length", origin, where);
        entry.access = Access(Required(node, "writable", origin, where), origin, where);
        entry.initial = HexBytes(Required(node, "data", origin, where), origin, where);
        if (std::to_string(entry.initial.size()) != lengthText) {
            Fail(origin, where + ": length " + lengthText + " but " + std::to_string(entry.initial.size()) +
                             " data bytes");
        }
        if (entry.initial.size() > 240) {
            Fail(origin, where + ": longer than a DPV1 telegram carries");
        }
        try {
            image.Add(std::move(entry));
        } catch (const std::invalid_argument& error) {
            Fail(origin, where + ": " + error.what());
        }
    }
    return image;
}

std::string DeviceImage::DefaultPath() {
    return platform::os::InstallPath("devsim/Tarvo3PA.image.xml");
}

void DeviceImage::Add(ImageEntry entry) {
    ImageAddress address{entry.slot, entry.index};
    if (m_Entries.contains(address)) {
        throw std::invalid_argument("address " + std::to_string(entry.slot) + "/" +
                                    std::to_string(entry.index) + " given twice");
    }
    if (m_ByName.contains(entry.name)) {
        throw std::invalid_argument("name " + entry.name + " given twice");
    }
    m_ByName.emplace(entry.name, address);
    m_Entries.emplace(address, std::move(entry));
}

const ImageEntry* DeviceImage::Find(ImageAddress address) const {
    auto found = m_Entries.find(address);
    return found == m_Entries.end() ? nullptr : &found->second;
}

const ImageEntry* DeviceImage::FindByName(std::string_view name) const {
    auto found = m_ByName.find(name);
    return found == m_ByName.end() ? nullptr : Find(found->second);
}

bool DeviceImage::HasSlot(uint8_t slot) const {
    auto found = m_Entries.lower_bound(ImageAddress{slot, 0});
    return found != m_Entries.end() && found->first.slot == slot;
}

} // namespace devsim
