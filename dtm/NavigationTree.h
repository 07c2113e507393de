// NavigationTree: the navigation tree document (default tree, parsing, node search, caption references).
#pragma once

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dtm {

// Names of the document: root "treeview", nested "node" elements with these attributes in this order.
inline constexpr std::string_view TreeRootName = "treeview";
inline constexpr std::string_view TreeNodeName = "node";
inline constexpr std::string_view TreeAttrKey = "key";
inline constexpr std::string_view TreeAttrCaption = "caption";
inline constexpr std::string_view TreeAttrCtl = "ctl";
inline constexpr std::string_view TreeAttrFunctionId = "functionId";
inline constexpr std::string_view TreeAttrShowFlag = "showFlag";
inline constexpr std::string_view TreeAttrEnabledFlag = "enabledFlag";

// The declaration every tree text starts with; the text after it is separated by CR LF.
inline constexpr std::string_view TreeDeclaration = "<?xml version=\"1.0\"?>";

// One row of the default tree. level 1 nodes are children of "treeview"; each row's parent is the nearest
// row above it with a level one less. viewClass is empty for a folder (its "ctl" is then present but
// empty); an empty enabledFlag means the attribute is absent. blockIndex and blockType are what the
// navigation view hands the control it creates for the node; nullopt when the property is not set.
struct NavTreeRow {
    int level;
    std::string_view key;
    std::string_view caption;
    std::string_view viewClass;
    int32_t functionId;
    std::string_view showFlag;
    std::string_view enabledFlag;
    std::optional<int16_t> blockIndex;
    std::optional<int16_t> blockType;
};

// The 46 rows of the default tree, in document order.
std::span<const NavTreeRow> DefaultTreeRows();

// The default tree as the navigation control carries it in its design setting "treestructure":
// declaration, CR LF, the "treeview" element without whitespace between elements, CR LF. Writing it back
// after a load through platform::xml gives the same text.
const std::string& DefaultTreeStructure();

// The ProgID a tree node's "ctl" holds for a view class: "RX38T906_4_02." + class name; "" for "".
std::string TreeViewProgId(std::string_view viewClass);

// The captions of the four analog-input nodes follow the AI block's channel. The captions stay dictionary
// references; the navigation view resolves them.
inline constexpr std::string_view AICaptionVolumeFlow = "$(func_AI)$(key_volumeflow)";
inline constexpr std::string_view AICaptionMassFlow = "$(func_AI)$(key_massflow)";
// Function ids of the AI nodes of the configuration, simulation, output and alarm branches, in the order
// their captions are rewritten.
inline constexpr std::string_view AINodeFunctionIds[] = {"50", "62", "65", "68"};

// The dictionary keys referenced in a caption, in order: "$(func_AI)$(key_massflow)" gives "func_AI",
// "key_massflow". An unclosed "$(" ends the list; the text outside references is not returned.
std::vector<std::string> CaptionReferences(std::string_view caption);

// The parse report of a document that failed to load, with CR LF line breaks ("Your XML Document failed to
// load due the following error." ... "Document URL: "); "" without a document.
std::string GetXMLParseErrorText(const platform::xml::XmlDocument* document);

// Depth-first, pre-order: the first element of nodes (or below them) whose attribute `name` equals value
// exactly (case-sensitive); a null node when none matches. Non-element nodes are skipped; an element that
// lacks the attribute does not match but is still searched below.
platform::xml::XmlNode FindElementByAttribute(const platform::xml::XmlNodeList& nodes, std::string_view name,
                                              std::string_view value);

// One node of a tree as read back (for checks and for hosts that list the tree).
struct TreeNodeInfo {
    int level = 0;
    std::string key;
    std::string caption;
    std::string ctl;
    std::string functionId;
    std::string showFlag;
    std::optional<std::string> enabledFlag;
};

// The "node" elements below root in document order with their level (children of root are level 1).
std::vector<TreeNodeInfo> ReadTreeNodes(const platform::xml::XmlNode& root);

// The document element when it is "treeview", else a null node (a tree text of another shape has no
// nodes to work on).
platform::xml::XmlNode TreeRoot(const platform::xml::XmlDocument& document);

} // namespace dtm
