// XmlTree: the storage behind XmlDocument and XmlNode handles (private to platform/xml).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/xml/XmlDocument.h"

namespace platform::xml {

// pugixml has no detached nodes, and freeing a node would leave handles to it dangling. So nodes that are
// created but not placed, or removed from the tree, are kept under one hidden element, the holder, which
// every traversal, selection and serialisation skips.
struct XmlTree {
    pugi::xml_document doc;
    pugi::xml_node holder;
    std::string lastError;
    std::weak_ptr<XmlDocumentState> owner;

    pugi::xml_node Holder();
    bool IsHolder(pugi::xml_node node) const { return holder && node == holder; }
    // True for the holder and everything below it.
    bool IsDetached(pugi::xml_node node) const;
    // Moves a node under the holder; false when pugixml refuses.
    bool Detach(pugi::xml_node node);
};

struct XmlDocumentState {
    std::shared_ptr<XmlTree> tree = std::make_shared<XmlTree>();
    XmlParseError parseError;
};

// XML 1.0 Name, with every non-ASCII byte accepted as a name character.
bool IsValidXmlName(std::string_view name);

// The number of the document's top-level elements other than `except`, holder excluded.
int CountDocumentElements(const XmlTree& tree, pugi::xml_node except = {});

} // namespace platform::xml
