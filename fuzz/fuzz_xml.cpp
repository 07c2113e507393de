// Fuzz target for the XML layer: parse, walk, select, and check that serialised text loads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/xml/XmlDocument.h"

using platform::xml::XmlDocument;
using platform::xml::XmlNode;
using platform::xml::XmlNodeList;

namespace {

void Walk(const XmlNode& root) {
    // An explicit stack: the input may nest deeper than the call stack allows.
    std::vector<XmlNode> pending{root};
    std::size_t visited = 0;
    while (!pending.empty() && visited < 100000) {
        XmlNode node = pending.back();
        pending.pop_back();
        ++visited;
        (void)node.NodeType();
        (void)node.NodeName();
        (void)node.Text();
        for (const XmlNode& attribute : node.Attributes()) {
            (void)attribute.Text();
            (void)node.GetAttribute(attribute.NodeName());
        }
        XmlNodeList children = node.ChildNodes();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    if (!doc.LoadXml(text)) {
        const auto& error = doc.ParseError();
        if (error.errorCode == 0 || error.line < 1 || error.linepos < 1 || error.filepos < 0) {
            std::abort();
        }
        return 0;
    }
    Walk(doc.AsNode());
    for (const char* path : {"//*", "/*/*[1]/@*", "//*[@id='1']/..", "fdt:DtmDeviceType/.", "//text()"}) {
        for (const XmlNode& node : doc.SelectNodes(path)) {
            (void)node.Xml();
        }
    }
    XmlNode root = doc.DocumentElement();
    (void)root.CloneNode(true).Xml();

    // What we write must read back, and from then on stay the same. (The first round may drop a blank
    // text that sits beside elements: such whitespace is not kept when reading.)
    XmlDocument again;
    if (!again.LoadXml(doc.Xml())) {
        std::abort();
    }
    std::string twice = again.Xml();
    XmlDocument third;
    if (!third.LoadXml(twice) || third.Xml() != twice) {
        std::abort();
    }
    return 0;
}
