#include "platform/controls/NavTreeView.h"

#include "platform/com/ComError.h"
#include "platform/ui/Control.h"
#include "platform/xml/XmlDocument.h"

#include <charconv>

namespace platform::controls {

std::optional<std::string> NavTreeNode::Attribute(std::string_view name) const {
    for (const auto& [attrName, value] : m_Attributes) {
        if (attrName == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::string NavTreeNode::AttributeText(std::string_view name) const {
    return Attribute(name).value_or(std::string());
}

int32_t NavTreeNode::FunctionId() const {
    const std::string text = AttributeText("functionId");
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return 0;
    }
    return value;
}

int NavTreeNode::Level() const {
    int level = 0;
    for (const NavTreeNode* p = m_Parent; p != nullptr; p = p->m_Parent) {
        ++level;
    }
    return level;
}

namespace {

void ReadNodes(const xml::XmlNode& parent, std::vector<std::unique_ptr<NavTreeNode>>& into,
               NavTreeNode* owner,
               const std::function<std::unique_ptr<NavTreeNode>(const xml::XmlNode&, NavTreeNode*)>& make) {
    for (const xml::XmlNode& child : parent.ChildNodes()) {
        if (child.NodeType() == xml::XmlNodeType::Element && child.NodeName() == "node") {
            into.push_back(make(child, owner));
        }
    }
}

} // namespace

NavTreeView::NodeList NavTreeView::Parse(const std::string& xml) {
    NodeList nodes;
    if (xml.empty()) {
        return nodes;
    }
    xml::XmlDocument doc;
    if (!doc.LoadXml(xml)) {
        const xml::XmlParseError& error = doc.ParseError();
        throw com::ComError(ui::errInvalidPropertyValue,
                            "The tree document does not load: " + error.reason + "line " +
                                std::to_string(error.line) + ", position " + std::to_string(error.linepos),
                            "NavTreeView");
    }
    const xml::XmlNode root = doc.DocumentElement();
    if (root.NodeName() != "treeview") {
        throw com::ComError(ui::errInvalidPropertyValue,
                            "The tree document's root is \"" + root.NodeName() + "\", not \"treeview\"",
                            "NavTreeView");
    }
    std::function<std::unique_ptr<NavTreeNode>(const xml::XmlNode&, NavTreeNode*)> make =
        [&make](const xml::XmlNode& element, NavTreeNode* parent) {
            auto node = std::make_unique<NavTreeNode>();
            node->m_Parent = parent;
            for (const xml::XmlNode& attribute : element.Attributes()) {
                node->m_Attributes.emplace_back(attribute.NodeName(), attribute.Text());
            }
            ReadNodes(element, node->m_Children, node.get(), make);
            return node;
        };
    ReadNodes(root, nodes, nullptr, make);
    return nodes;
}

void NavTreeView::DesignXml(std::string xml) {
    NodeList nodes;
    try {
        nodes = Parse(xml);
    } catch (const com::ComError&) {
        // A broken design tree is the design lint's finding; the text is still what Xml answers.
    }
    m_Text = std::move(xml);
    m_TopNodes = std::move(nodes);
    m_Selected = nullptr;
    Changed();
}

void NavTreeView::Xml(const std::string& xml) {
    NodeList nodes = Parse(xml);
    const NavTreeNode* selected = Counterpart(nodes, m_Selected);
    Replace(xml, std::move(nodes), selected);
}

std::string NavTreeView::LoadXml(const std::string& xml, const std::string& attrName,
                                 const std::string& attrValue) {
    NodeList nodes = Parse(xml);
    const NavTreeNode* selected = FindIn(nodes, attrName, attrValue);
    if (selected == nullptr) {
        selected = Counterpart(nodes, m_Selected);
    }
    Replace(xml, std::move(nodes), selected);
    return xml;
}

bool NavTreeView::SelectNode(const std::string& attrName, const std::string& attrValue) {
    const NavTreeNode* node = FindNode(attrName, attrValue);
    if (node == nullptr) {
        return false;
    }
    if (node != m_Selected) {
        m_Selected = node;
        Changed();
    }
    return true;
}

void NavTreeView::BackColor(ui::OleColor color) {
    if (color != m_BackColor) {
        m_BackColor = color;
        Changed();
    }
}

std::vector<const NavTreeNode*> NavTreeView::Nodes() const {
    std::vector<const NavTreeNode*> out;
    std::function<void(const NodeList&)> walk = [&](const NodeList& nodes) {
        for (const auto& node : nodes) {
            out.push_back(node.get());
            walk(node->Children());
        }
    };
    walk(m_TopNodes);
    return out;
}

const NavTreeNode* NavTreeView::FindNode(std::string_view attrName, std::string_view attrValue) const {
    return FindIn(m_TopNodes, attrName, attrValue);
}

const NavTreeNode* NavTreeView::FindIn(const NodeList& nodes, std::string_view attrName,
                                       std::string_view attrValue) const {
    for (const auto& node : nodes) {
        if (node->Attribute(attrName) == attrValue) {
            return node.get();
        }
        if (const NavTreeNode* found = FindIn(node->Children(), attrName, attrValue)) {
            return found;
        }
    }
    return nullptr;
}

const NavTreeNode* NavTreeView::Counterpart(const NodeList& nodes, const NavTreeNode* former) const {
    if (former == nullptr) {
        return nullptr;
    }
    if (auto key = former->Attribute("key")) {
        if (const NavTreeNode* found = FindIn(nodes, "key", *key)) {
            return found;
        }
    }
    if (auto id = former->Attribute("functionId")) {
        return FindIn(nodes, "functionId", *id);
    }
    return nullptr;
}

bool NavTreeView::IsNodeEnabled(const NavTreeNode& node) const {
    std::vector<const NavTreeNode*> ancestors;
    for (const NavTreeNode* ancestor = node.Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
        ancestors.push_back(ancestor);
    }
    // From the top down, so that an "enabledAll" further up overrides the flags below it.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const std::string flag = (*it)->EnabledFlag().value_or(std::string());
        if (flag == "enabledAll") {
            return true;
        }
        if (flag == "enabledMe") {
            return false;
        }
    }
    return true;
}

bool NavTreeView::UserSelectNode(const NavTreeNode& node) {
    if (!IsNodeEnabled(node)) {
        return false;
    }
    for (const NavTreeNode* known : Nodes()) {
        if (known == &node) {
            if (m_Selected != &node) {
                m_Selected = &node;
                Changed();
            }
            return true;
        }
    }
    return false;
}

void NavTreeView::Replace(const std::string& xml, NodeList nodes, const NavTreeNode* selected) {
    // The former nodes stay alive until the owner has re-arranged, so nothing it still holds dangles.
    NodeList former = std::move(m_TopNodes);
    m_TopNodes = std::move(nodes);
    m_Text = xml;
    m_Selected = selected;
    Changed();
}

void NavTreeView::Changed() {
    if (m_OnChanged) {
        m_OnChanged();
    }
}

} // namespace platform::controls
