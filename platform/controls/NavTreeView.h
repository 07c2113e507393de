// NavTreeView: the navigation control's tree of device functions, loaded from a navigation tree document.
#pragma once

#include "platform/ui/Colors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::controls {

// One "node" element of the tree document with its attributes as written.
class NavTreeNode {
public:
    // nullopt when the node has no such attribute (an absent "enabledFlag" is not an error).
    std::optional<std::string> Attribute(std::string_view name) const;
    // The attribute's text, empty when absent.
    std::string AttributeText(std::string_view name) const;

    std::string Key() const { return AttributeText("key"); }
    std::string Caption() const { return AttributeText("caption"); }
    // The ProgID of the node's view; empty for a folder without a view of its own.
    std::string Ctl() const { return AttributeText("ctl"); }
    // The decimal "functionId"; 0 when it is absent or no whole number.
    int32_t FunctionId() const;
    std::string ShowFlag() const { return AttributeText("showFlag"); }
    std::optional<std::string> EnabledFlag() const { return Attribute("enabledFlag"); }

    const NavTreeNode* Parent() const { return m_Parent; }
    const std::vector<std::unique_ptr<NavTreeNode>>& Children() const { return m_Children; }
    // 0 for a child of the root "treeview".
    int Level() const;

private:
    friend class NavTreeView;
    std::vector<std::pair<std::string, std::string>> m_Attributes;
    std::vector<std::unique_ptr<NavTreeNode>> m_Children;
    NavTreeNode* m_Parent = nullptr;
};

// The tree as the navigation control's device-parameter pane holds it. Its text (Xml) is the design-time
// tree until the first load or put; afterwards the text last given. A load or put with a text that does
// not parse, or whose root is not "treeview", raises 380 with the parser's reason and leaves the tree as
// it was; the empty text empties the tree.
class NavTreeView {
public:
    NavTreeView() = default;
    NavTreeView(const NavTreeView&) = delete;
    NavTreeView& operator=(const NavTreeView&) = delete;

    // The tree the design gives ("treestructure"). It is shown and answered by Xml until the first load;
    // a design text that does not parse leaves the tree empty but is still answered.
    void DesignXml(std::string xml);

    const std::string& Xml() const { return m_Text; }
    // Replaces the tree. The selected node is kept (found again by its "key", else by its "functionId");
    // when it is gone nothing is selected.
    void Xml(const std::string& xml);
    // Loads the tree, selects the first node whose attribute has the value (keeping the former selection
    // as Xml put does when none has) and answers the text loaded, unchanged.
    std::string LoadXml(const std::string& xml, const std::string& attrName, const std::string& attrValue);
    // Selects the first node in document order whose attribute has the value; answers false, changing
    // nothing, when there is none.
    bool SelectNode(const std::string& attrName, const std::string& attrValue);

    ui::OleColor BackColor() const { return m_BackColor; }
    void BackColor(ui::OleColor color);

    // The nodes in document (pre-)order.
    std::vector<const NavTreeNode*> Nodes() const;
    const std::vector<std::unique_ptr<NavTreeNode>>& TopNodes() const { return m_TopNodes; }
    const NavTreeNode* SelectedNode() const { return m_Selected; }
    const NavTreeNode* FindNode(std::string_view attrName, std::string_view attrValue) const;

    // Whether the user may select the node. "enabledMe" on a node disables its descendants,
    // "enabledAll" enables every descendant whatever the flags below it say, "enabledMeChilds" and an
    // absent flag leave the children to their own flags. The topmost deciding ancestor wins.
    bool IsNodeEnabled(const NavTreeNode& node) const;
    // A click on a node: selects it when it is enabled; answers whether it did.
    bool UserSelectNode(const NavTreeNode& node);

    // Called after every change of the nodes, their texts or the selection (the owner re-arranges its
    // views and repaints).
    void OnChanged(std::function<void()> handler) { m_OnChanged = std::move(handler); }

private:
    using NodeList = std::vector<std::unique_ptr<NavTreeNode>>;
    // Parses a tree text; raises 380 for a text that is not a tree document.
    static NodeList Parse(const std::string& xml);
    void Replace(const std::string& xml, NodeList nodes, const NavTreeNode* selected);
    const NavTreeNode* FindIn(const NodeList& nodes, std::string_view attrName,
                              std::string_view attrValue) const;
    const NavTreeNode* Counterpart(const NodeList& nodes, const NavTreeNode* former) const;
    void Changed();

    std::string m_Text;
    NodeList m_TopNodes;
    const NavTreeNode* m_Selected = nullptr;
    ui::OleColor m_BackColor = ui::vbWindowBackground;
    std::function<void()> m_OnChanged;
};

} // namespace platform::controls
