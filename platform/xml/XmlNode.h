// XmlNode: a handle to one node of an XmlDocument (element, attribute, text, ...) in the MSXML shape.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace platform::xml {

class XmlDocument;
class XmlNode;
struct XmlTree;

// The MSXML numeric node types; Null is a handle that refers to no node.
enum class XmlNodeType : int32_t {
    Null = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
};

// A snapshot of nodes in document order; changing the tree afterwards does not change the list.
using XmlNodeList = std::vector<XmlNode>;

// A node handle shares ownership of the document's tree, so it never dangles: nodes removed from the tree
// (RemoveChild, SetText on an element) and nodes not yet inserted (CreateElement, CloneNode) stay alive,
// detached, as long as the document's tree does. An attribute handle refers to its element and the
// attribute's name, so after RemoveAttribute it simply becomes null.
// Every operation on a null handle, or one that does not apply to the node's type, answers a null node,
// an empty list or text, false or std::nullopt; nothing throws except std::bad_alloc.
class XmlNode {
public:
    XmlNode() = default;

    bool IsNull() const;
    explicit operator bool() const { return !IsNull(); }

    XmlNodeType NodeType() const;
    // "#text", "#cdata-section", "#comment", "#document" for the nameless kinds; the declaration is the
    // processing instruction "xml".
    std::string NodeName() const;

    // Concatenated text of the node and its descendants (text and CDATA; comments and processing
    // instructions excluded); an attribute's value; the content of a text, comment or PI node.
    std::string Text() const;
    // On an element: replaces all children by one text node (none for an empty value).
    bool SetText(std::string_view value);

    XmlNodeList ChildNodes() const;
    XmlNode FirstChild() const;
    XmlNode LastChild() const;
    XmlNode NextSibling() const;
    XmlNode PreviousSibling() const;
    // Null for the document, for attributes and for detached nodes.
    XmlNode ParentNode() const;
    // The document this node belongs to (the same document the handle was obtained from).
    XmlDocument OwnerDocument() const;

    // Attribute nodes of an element, in document order.
    XmlNodeList Attributes() const;
    // std::nullopt when the element has no such attribute; an empty text when it has an empty one.
    std::optional<std::string> GetAttribute(std::string_view name) const;
    // False when this is not an element or the name is not a valid XML name.
    bool SetAttribute(std::string_view name, std::string_view value);
    // False when there was no such attribute.
    bool RemoveAttribute(std::string_view name);

    // Appends `child` as the last child and answers it as it now sits in the tree. A node of the same
    // document is moved (also a detached one); a node of another document is copied, its original left as
    // it was, and the copy is answered. Null when the child cannot go here: an attribute or a document, an
    // ancestor of this node, text at the document's top level, a second document element.
    XmlNode AppendChild(const XmlNode& child);
    // Creates an element of this name as the last child; null when the name is not a valid XML name.
    XmlNode AppendElement(std::string_view name);
    // Detaches a child of this node and answers it (still usable, e.g. to append elsewhere); null when
    // `child` is not a child of this node.
    XmlNode RemoveChild(const XmlNode& child);
    // A detached copy in the same document; with `deep` also the descendants. An element's shallow copy
    // keeps its attributes. Cloning a document answers the document node of a new document.
    XmlNode CloneNode(bool deep) const;

    // The node's markup without indentation; a document's top-level nodes each end with CR LF.
    std::string Xml() const;

    // XPath 1.0 selection with this node as context. Qualified names match as spelled ("fdt:Name" is the
    // element named so; no namespace resolution). An invalid expression, or one that is not a node set,
    // answers null / an empty list and LastError() says why; a good one clears LastError().
    // Detached nodes are never answered from the tree; but once a document has detached nodes, a
    // position among its top-level nodes ("/node()[last()]") counts their hidden holder, which is last.
    XmlNode SelectSingleNode(std::string_view path) const;
    XmlNodeList SelectNodes(std::string_view path) const;
    // The error of the document's last selection, empty when it succeeded.
    std::string LastError() const;

    // Same node of the same document (handles obtained separately compare equal).
    bool operator==(const XmlNode& other) const;

private:
    friend class XmlDocument;
    friend struct XmlTree;

    XmlNode(std::shared_ptr<XmlTree> tree, pugi::xml_node node, std::string attributeName = {});

    pugi::xml_attribute Attribute() const;
    bool IsAttribute() const { return m_IsAttribute; }
    XmlNode Wrap(pugi::xml_node node) const;

    std::shared_ptr<XmlTree> m_Tree;
    pugi::xml_node m_Node;
    std::string m_AttributeName;
    bool m_IsAttribute = false;
};

} // namespace platform::xml
