#include "platform/xml/XmlNode.h"

#include <sstream>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlTree.h"

namespace platform::xml {

pugi::xml_node XmlTree::Holder() {
    if (!holder) {
        // A name no parsed document can contain, so selections by name never reach it.
        holder = doc.append_child("#detached");
    }
    return holder;
}

bool XmlTree::IsDetached(pugi::xml_node node) const {
    if (!holder) {
        return false;
    }
    for (; node; node = node.parent()) {
        if (node == holder) {
            return true;
        }
    }
    return false;
}

bool XmlTree::Detach(pugi::xml_node node) {
    return static_cast<bool>(Holder().append_move(node));
}

bool IsValidXmlName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    auto isStart = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
    };
    if (!isStart(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    for (char ch : name.substr(1)) {
        auto c = static_cast<unsigned char>(ch);
        if (!isStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

int CountDocumentElements(const XmlTree& tree, pugi::xml_node except) {
    int count = 0;
    for (pugi::xml_node child : tree.doc.children()) {
        if (child.type() == pugi::node_element && !tree.IsHolder(child) && child != except) {
            ++count;
        }
    }
    return count;
}

namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Calls `visit` for every node below `root` in document order, without recursion (documents from
// outside may nest deeply).
template <class Visit> void ForEachDescendant(const XmlTree& tree, pugi::xml_node root, Visit visit) {
    pugi::xml_node current = root.first_child();
    while (current) {
        bool skip = tree.IsHolder(current);
        if (!skip) {
            visit(current);
        }
        if (!skip && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != root && !current.next_sibling()) {
            current = current.parent();
        }
        if (current == root) {
            break;
        }
        current = current.next_sibling();
    }
}

std::string EscapeAttributeValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // Literal line breaks and tabs would be normalised to blanks when read back.
        case '\r':
            out += "&#13;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

bool CanHaveChildren(pugi::xml_node node) {
    return node.type() == pugi::node_element || node.type() == pugi::node_document;
}

} // namespace

XmlNode::XmlNode(std::shared_ptr<XmlTree> tree, pugi::xml_node node, std::string attributeName)
    : m_Tree(std::move(tree)), m_Node(node), m_AttributeName(std::move(attributeName)),
      m_IsAttribute(!m_AttributeName.empty()) {}

XmlNode XmlNode::Wrap(pugi::xml_node node) const {
    if (!node || m_Tree->IsHolder(node)) {
        return {};
    }
    return XmlNode(m_Tree, node);
}

pugi::xml_attribute XmlNode::Attribute() const {
    return m_IsAttribute && m_Node ? m_Node.attribute(m_AttributeName.c_str()) : pugi::xml_attribute();
}

bool XmlNode::IsNull() const {
    if (!m_Tree || !m_Node) {
        return true;
    }
    return m_IsAttribute && !Attribute();
}

XmlNodeType XmlNode::NodeType() const {
    if (IsNull()) {
        return XmlNodeType::Null;
    }
    if (m_IsAttribute) {
        return XmlNodeType::Attribute;
    }
    switch (m_Node.type()) {
    case pugi::node_element:
        return XmlNodeType::Element;
    case pugi::node_pcdata:
        return XmlNodeType::Text;
    case pugi::node_cdata:
        return XmlNodeType::CData;
    case pugi::node_comment:
        return XmlNodeType::Comment;
    case pugi::node_pi:
    case pugi::node_declaration:
        return XmlNodeType::ProcessingInstruction;
    case pugi::node_document:
        return XmlNodeType::Document;
    case pugi::node_doctype:
        return XmlNodeType::DocumentType;
    case pugi::node_null:
        break;
    }
    return XmlNodeType::Null;
}

std::string XmlNode::NodeName() const {
    switch (NodeType()) {
    case XmlNodeType::Attribute:
        return m_AttributeName;
    case XmlNodeType::Text:
        return "#text";
    case XmlNodeType::CData:
        return "#cdata-section";
    case XmlNodeType::Comment:
        return "#comment";
    case XmlNodeType::Document:
        return "#document";
    case XmlNodeType::Null:
        return {};
    default:
        return m_Node.name();
    }
}

std::string XmlNode::Text() const {
    switch (NodeType()) {
    case XmlNodeType::Null:
        return {};
    case XmlNodeType::Attribute:
        return Attribute().value();
    case XmlNodeType::Element:
    case XmlNodeType::Document: {
        std::string text;
        ForEachDescendant(*m_Tree, m_Node, [&text](pugi::xml_node node) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
                text += node.value();
            }
        });
        return text;
    }
    default:
        break;
    }
    if (m_Node.type() == pugi::node_declaration) {
        // pugixml keeps the declaration's pseudo-attributes as attributes; its text is their markup.
        std::string text;
        for (pugi::xml_attribute a : m_Node.attributes()) {
            text += (text.empty() ? "" : " ") + std::string(a.name()) + "=\"" + a.value() + "\"";
        }
        return text;
    }
    return m_Node.value();
}

bool XmlNode::SetText(std::string_view value) {
    std::string text(value);
    switch (NodeType()) {
    case XmlNodeType::Attribute:
        return Attribute().set_value(text.c_str());
    case XmlNodeType::Element: {
        while (pugi::xml_node child = m_Node.first_child()) {
            if (!m_Tree->Detach(child)) {
                return false;
            }
        }
        return text.empty() || m_Node.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    case XmlNodeType::Text:
    case XmlNodeType::CData:
    case XmlNodeType::Comment:
        return m_Node.set_value(text.c_str());
    case XmlNodeType::ProcessingInstruction:
        return m_Node.type() == pugi::node_pi && m_Node.set_value(text.c_str());
    default:
        return false;
    }
}

XmlNodeList XmlNode::ChildNodes() const {
    XmlNodeList list;
    if (IsNull() || m_IsAttribute) {
        return list;
    }
    for (pugi::xml_node child : m_Node.children()) {
        if (!m_Tree->IsHolder(child)) {
            list.push_back(XmlNode(m_Tree, child));
        }
    }
    return list;
}

XmlNode XmlNode::FirstChild() const {
    if (IsNull() || m_IsAttribute) {
        return {};
    }
    pugi::xml_node child = m_Node.first_child();
    return m_Tree->IsHolder(child) ? Wrap(child.next_sibling()) : Wrap(child);
}

XmlNode XmlNode::LastChild() const {
    if (IsNull() || m_IsAttribute) {
        return {};
    }
    pugi::xml_node child = m_Node.last_child();
    return m_Tree->IsHolder(child) ? Wrap(child.previous_sibling()) : Wrap(child);
}

XmlNode XmlNode::NextSibling() const {
    if (IsNull() || m_IsAttribute || m_Tree->IsHolder(m_Node.parent())) {
        return {};
    }
    pugi::xml_node next = m_Node.next_sibling();
    return m_Tree->IsHolder(next) ? Wrap(next.next_sibling()) : Wrap(next);
}

XmlNode XmlNode::PreviousSibling() const {
    if (IsNull() || m_IsAttribute || m_Tree->IsHolder(m_Node.parent())) {
        return {};
    }
    pugi::xml_node previous = m_Node.previous_sibling();
    return m_Tree->IsHolder(previous) ? Wrap(previous.previous_sibling()) : Wrap(previous);
}

XmlNode XmlNode::ParentNode() const {
    if (IsNull() || m_IsAttribute) {
        return {};
    }
    return Wrap(m_Node.parent());
}

XmlDocument XmlNode::OwnerDocument() const {
    if (!m_Tree) {
        return XmlDocument();
    }
    std::shared_ptr<XmlDocumentState> state = m_Tree->owner.lock();
    if (!state || state->tree != m_Tree) {
        // The tree outlived its document or was replaced by a load: give it a document of its own.
        state = std::make_shared<XmlDocumentState>();
        state->tree = m_Tree;
        m_Tree->owner = state;
    }
    return XmlDocument(state);
}

XmlNodeList XmlNode::Attributes() const {
    XmlNodeList list;
    if (NodeType() != XmlNodeType::Element) {
        return list;
    }
    for (pugi::xml_attribute a : m_Node.attributes()) {
        list.push_back(XmlNode(m_Tree, m_Node, a.name()));
    }
    return list;
}

std::optional<std::string> XmlNode::GetAttribute(std::string_view name) const {
    if (NodeType() != XmlNodeType::Element) {
        return std::nullopt;
    }
    pugi::xml_attribute a = m_Node.attribute(std::string(name).c_str());
    if (!a) {
        return std::nullopt;
    }
    return std::string(a.value());
}

bool XmlNode::SetAttribute(std::string_view name, std::string_view value) {
    if (NodeType() != XmlNodeType::Element || !IsValidXmlName(name)) {
        return false;
    }
    std::string key(name);
    pugi::xml_attribute a = m_Node.attribute(key.c_str());
    if (!a) {
        a = m_Node.append_attribute(key.c_str());
    }
    return a && a.set_value(std::string(value).c_str());
}

bool XmlNode::RemoveAttribute(std::string_view name) {
    return NodeType() == XmlNodeType::Element && m_Node.remove_attribute(std::string(name).c_str());
}

XmlNode XmlNode::AppendChild(const XmlNode& child) {
    if (IsNull() || m_IsAttribute || child.IsNull() || child.m_IsAttribute || !CanHaveChildren(m_Node)) {
        return {};
    }
    pugi::xml_node source = child.m_Node;
    if (source.type() == pugi::node_document || child.m_Tree->IsHolder(source)) {
        return {};
    }
    // pugixml would accept text at the top level, which XML does not.
    if (m_Node.type() == pugi::node_document && source.type() != pugi::node_element &&
        source.type() != pugi::node_comment && source.type() != pugi::node_pi) {
        return {};
    }
    if (m_Node.type() == pugi::node_document && source.type() == pugi::node_element &&
        CountDocumentElements(*m_Tree, child.m_Tree == m_Tree ? source : pugi::xml_node()) > 0) {
        return {};
    }
    // At the top level the holder stays last, so positions in selections ("/*[1]") are not disturbed.
    pugi::xml_node before = m_Node.type() == pugi::node_document ? m_Tree->holder : pugi::xml_node();
    if (child.m_Tree == m_Tree) {
        // pugixml refuses to move a node into its own subtree, and text to the document's top level.
        return Wrap(before ? m_Node.insert_move_before(source, before) : m_Node.append_move(source));
    }
    return Wrap(before ? m_Node.insert_copy_before(source, before) : m_Node.append_copy(source));
}

XmlNode XmlNode::AppendElement(std::string_view name) {
    if (IsNull() || m_IsAttribute || !CanHaveChildren(m_Node) || !IsValidXmlName(name)) {
        return {};
    }
    if (m_Node.type() == pugi::node_document && CountDocumentElements(*m_Tree) > 0) {
        return {};
    }
    std::string key(name);
    if (m_Node.type() == pugi::node_document && m_Tree->holder) {
        return Wrap(m_Node.insert_child_before(key.c_str(), m_Tree->holder));
    }
    return Wrap(m_Node.append_child(key.c_str()));
}

XmlNode XmlNode::RemoveChild(const XmlNode& child) {
    if (IsNull() || m_IsAttribute || child.IsNull() || child.m_IsAttribute || child.m_Tree != m_Tree ||
        child.m_Node.parent() != m_Node || m_Tree->IsHolder(child.m_Node)) {
        return {};
    }
    return m_Tree->Detach(child.m_Node) ? child : XmlNode();
}

XmlNode XmlNode::CloneNode(bool deep) const {
    if (IsNull()) {
        return {};
    }
    if (m_IsAttribute) {
        // An attribute cannot exist on its own in pugixml: the clone sits on a carrier element.
        pugi::xml_node carrier = m_Tree->Holder().append_child("#attribute");
        carrier.append_attribute(m_AttributeName.c_str()).set_value(Attribute().value());
        return XmlNode(m_Tree, carrier, m_AttributeName);
    }
    if (m_Node.type() == pugi::node_document) {
        XmlDocument copy;
        if (deep) {
            for (pugi::xml_node top : m_Node.children()) {
                if (!m_Tree->IsHolder(top)) {
                    copy.m_State->tree->doc.append_copy(top);
                }
            }
        }
        return copy.AsNode();
    }
    pugi::xml_node holder = m_Tree->Holder();
    if (deep || m_Node.type() != pugi::node_element) {
        return Wrap(holder.append_copy(m_Node));
    }
    pugi::xml_node shallow = holder.append_child(m_Node.name());
    for (pugi::xml_attribute a : m_Node.attributes()) {
        shallow.append_copy(a);
    }
    return Wrap(shallow);
}

std::string XmlNode::Xml() const {
    switch (NodeType()) {
    case XmlNodeType::Null:
        return {};
    case XmlNodeType::Attribute:
        return m_AttributeName + "=\"" + EscapeAttributeValue(Attribute().value()) + "\"";
    case XmlNodeType::Document: {
        std::string text;
        for (pugi::xml_node top : m_Node.children()) {
            if (!m_Tree->IsHolder(top)) {
                StringWriter writer;
                top.print(writer, "", pugi::format_raw);
                text += writer.text + "\r\n";
            }
        }
        return text;
    }
    default: {
        StringWriter writer;
        m_Node.print(writer, "", pugi::format_raw);
        return writer.text;
    }
    }
}

XmlNodeList XmlNode::SelectNodes(std::string_view path) const {
    XmlNodeList list;
    if (IsNull()) {
        return list;
    }
    pugi::xpath_node context =
        m_IsAttribute ? pugi::xpath_node(Attribute(), m_Node) : pugi::xpath_node(m_Node);
    pugi::xpath_node_set found;
    try {
        pugi::xpath_query query(std::string(path).c_str());
        found = query.evaluate_node_set(context);
    } catch (const pugi::xpath_exception& e) {
        m_Tree->lastError = "Invalid selection \"" + std::string(path) + "\": " + e.what();
        return list;
    }
    m_Tree->lastError.clear();
    found.sort();
    bool fromDetached = m_Tree->IsDetached(m_Node);
    for (const pugi::xpath_node& hit : found) {
        pugi::xml_node node = hit.attribute() ? hit.parent() : hit.node();
        if (m_Tree->IsHolder(node) || (!fromDetached && m_Tree->IsDetached(node))) {
            continue;
        }
        list.push_back(hit.attribute() ? XmlNode(m_Tree, node, hit.attribute().name())
                                       : XmlNode(m_Tree, node));
    }
    return list;
}

XmlNode XmlNode::SelectSingleNode(std::string_view path) const {
    XmlNodeList list = SelectNodes(path);
    return list.empty() ? XmlNode() : list.front();
}

std::string XmlNode::LastError() const {
    return m_Tree ? m_Tree->lastError : std::string();
}

bool XmlNode::operator==(const XmlNode& other) const {
    if (IsNull() || other.IsNull()) {
        return IsNull() && other.IsNull();
    }
    return m_Tree == other.m_Tree && m_Node == other.m_Node && m_IsAttribute == other.m_IsAttribute &&
           m_AttributeName == other.m_AttributeName;
}

} // namespace platform::xml
