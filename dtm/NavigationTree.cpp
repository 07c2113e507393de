#include "dtm/NavigationTree.h"

#include "platform/com/ClassRegistry.h"

#include <array>

namespace dtm {

namespace {

using platform::xml::XmlNode;
using platform::xml::XmlNodeType;

constexpr std::string_view MeChilds = "enabledMeChilds";
constexpr std::optional<int16_t> None = std::nullopt;

// The default tree, one row per node in document order.
constexpr std::array<NavTreeRow, 46> DefaultRows{{
    {1, "Node0", "$(func_offline)", "", 1, "showFirstChild", MeChilds, None, None},
    {2, "Node12", "$(func_ident)", "ctlIdent", 16, "showMe", MeChilds, None, None},
    {2, "Node15", "$(func_input)", "ctlInput", 17, "showAllChilds", MeChilds, None, None},
    {3, "Node16", "$(func_input_ctrl_par)", "ctlInputCtrlPar", 18, "showMe", MeChilds, None, None},
    {3, "Node17", "$(func_input_limits)", "ctlInputLimits", 19, "showMe", MeChilds, None, None},
    {2, "Node18", "$(func_inoutputs)", "", 20, "showFirstChild", MeChilds, None, None},
    {3, "Node7", "$(func_AI)", "ctlInOutput", 50, "showFirstChild", MeChilds, 1, 3},
    {4, "Node8", "$(func_funcAI_valproc)", "ctlFuncAIValProc", 51, "showMe", MeChilds, 1, None},
    {4, "Node9", "$(func_func_limits)", "ctlFuncLimits", 52, "showMe", MeChilds, 1, 3},
    {4, "Node10", "$(func_func_batch)", "ctlFuncBatch", 53, "showMe", MeChilds, 1, 3},
    {3, "Node11", "$(func_TOT2)", "ctlInOutput", 54, "showFirstChild", MeChilds, 2, 4},
    {4, "Node14", "$(func_funcTOT_valproc)", "ctlFuncTOTValProc", 55, "showMe", MeChilds, 2, None},
    {4, "Node32", "$(func_func_limits)", "ctlFuncLimits", 56, "showMe", MeChilds, 2, 4},
    {4, "Node33", "$(func_func_batch)", "ctlFuncBatch", 57, "showMe", MeChilds, 2, 4},
    {3, "Node34", "$(func_TOT3)", "ctlInOutput", 58, "showFirstChild", MeChilds, 3, 4},
    {4, "Node35", "$(func_funcTOT_valproc)", "ctlFuncTOTValProc", 59, "showMe", MeChilds, 3, None},
    {4, "Node36", "$(func_func_limits)", "ctlFuncLimits", 60, "showMe", MeChilds, 3, 4},
    {4, "Node37", "$(func_func_batch)", "ctlFuncBatch", 61, "showMe", MeChilds, 3, 4},
    {1, "Node1", "$(func_online)", "", 2, "showFirstChild", MeChilds, None, None},
    {2, "Node19", "$(func_reset)", "ctlReset", 22, "showMe", MeChilds, None, None},
    {1, "Node2", "$(func_simulation)", "", 3, "showFirstChild", MeChilds, None, None},
    {2, "Node38", "$(func_AI)", "ctlSimulationAI", 62, "showMe", MeChilds, 1, None},
    {1, "Node3", "$(func_measure)", "", 24, "showFirstChild", MeChilds, None, None},
    {2, "Node5", "$(func_measured_values)", "ctlMeasProcDisplay", 4, "showAllChilds", MeChilds, None, None},
    {2, "Node23", "$(func_sensor_outputs)", "ctlMeasSensOutput", 5, "showAllChilds", MeChilds, None, None},
    {2, "Node24", "$(func_funcblock_outputs)", "", 6, "showFirstChild", MeChilds, None, None},
    {3, "Node25", "$(func_func_overview)", "ctlMeasOutOView", 27, "showMe", MeChilds, None, None},
    {3, "Node41", "$(func_AI)", "ctlMeasOutAI", 65, "showMe", MeChilds, 1, None},
    {3, "Node42", "$(func_TOT2)", "ctlMeasOutTOT", 66, "showMe", MeChilds, 2, None},
    {3, "Node43", "$(func_TOT3)", "ctlMeasOutTOT", 67, "showMe", MeChilds, 3, None},
    {2, "Node26", "$(func_trend)", "ctlArchive", 7, "showMe", MeChilds, None, None},
    {2, "Node27", "$(func_alarm)", "", 8, "showFirstChild", MeChilds, None, None},
    {3, "Node44", "$(func_AI)", "", 68, "showFirstChild", MeChilds, None, None},
    {4, "Node45", "$(func_func_alarmsum)", "ctlAlarmSum", 69, "showMe", MeChilds, 1, 3},
    {4, "Node46", "$(func_func_alarmlimits)", "ctlAlarmLimits", 70, "showMe", MeChilds, 1, 3},
    {3, "Node47", "$(func_TOT2)", "", 71, "showFirstChild", MeChilds, None, None},
    {4, "Node48", "$(func_func_alarmsum)", "ctlAlarmSum", 72, "showMe", MeChilds, 2, 4},
    {4, "Node49", "$(func_func_alarmlimits)", "ctlAlarmLimits", 73, "showMe", MeChilds, 2, 4},
    {3, "Node50", "$(func_TOT3)", "", 74, "showFirstChild", MeChilds, None, None},
    {4, "Node51", "$(func_func_alarmsum)", "ctlAlarmSum", 75, "showMe", MeChilds, 3, 4},
    {4, "Node52", "$(func_func_alarmlimits)", "ctlAlarmLimits", 76, "showMe", MeChilds, 3, 4},
    {1, "Node4", "$(func_diagnosis)", "", 9, "showFirstChild", MeChilds, None, None},
    {2, "Node28", "$(func_diag_overview)", "ctlDiagOView", 28, "showMe", MeChilds, None, None},
    {2, "Node30", "$(func_diag_blockinfo)", "ctlDiagBlockInfo", 30, "showMe", MeChilds, None, None},
    {1, "Node6", "$(func_add_functions)", "", 31, "showFirstChild", "", None, None},
    {2, "Node31", "$(func_address)", "ctlAddress", 10, "showMe", MeChilds, None, None},
}};

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    // The rows hold no markup characters, so the values need no escaping.
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

std::string BuildDefaultTree() {
    std::string out(TreeDeclaration);
    out += "\r\n<";
    out += TreeRootName;
    out += '>';
    const std::span<const NavTreeRow> rows = DefaultTreeRows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NavTreeRow& row = rows[i];
        out += '<';
        out += TreeNodeName;
        AppendAttribute(out, TreeAttrKey, row.key);
        AppendAttribute(out, TreeAttrCaption, row.caption);
        AppendAttribute(out, TreeAttrCtl, TreeViewProgId(row.viewClass));
        AppendAttribute(out, TreeAttrFunctionId, std::to_string(row.functionId));
        AppendAttribute(out, TreeAttrShowFlag, row.showFlag);
        if (!row.enabledFlag.empty()) {
            AppendAttribute(out, TreeAttrEnabledFlag, row.enabledFlag);
        }
        const int nextLevel = i + 1 < rows.size() ? rows[i + 1].level : 0;
        if (nextLevel > row.level) {
            out += '>';
            continue;
        }
        out += "/>";
        // Close the parents the next row is no longer inside.
        for (int level = row.level - 1; level >= nextLevel && level >= 1; --level) {
            out += "</";
            out += TreeNodeName;
            out += '>';
        }
    }
    out += "</";
    out += TreeRootName;
    out += ">\r\n";
    return out;
}

XmlNode FindIn(const platform::xml::XmlNodeList& nodes, std::string_view name, std::string_view value) {
    for (const XmlNode& node : nodes) {
        if (node.NodeType() != XmlNodeType::Element) {
            continue;
        }
        if (node.GetAttribute(name) == value) {
            return node;
        }
        XmlNode found = FindIn(node.ChildNodes(), name, value);
        if (found) {
            return found;
        }
    }
    return {};
}

void CollectNodes(const XmlNode& parent, int level, std::vector<TreeNodeInfo>& out) {
    for (const XmlNode& child : parent.ChildNodes()) {
        if (child.NodeType() != XmlNodeType::Element || child.NodeName() != TreeNodeName) {
            continue;
        }
        TreeNodeInfo info;
        info.level = level;
        info.key = child.GetAttribute(TreeAttrKey).value_or("");
        info.caption = child.GetAttribute(TreeAttrCaption).value_or("");
        info.ctl = child.GetAttribute(TreeAttrCtl).value_or("");
        info.functionId = child.GetAttribute(TreeAttrFunctionId).value_or("");
        info.showFlag = child.GetAttribute(TreeAttrShowFlag).value_or("");
        info.enabledFlag = child.GetAttribute(TreeAttrEnabledFlag);
        out.push_back(std::move(info));
        CollectNodes(child, level + 1, out);
    }
}

} // namespace

std::span<const NavTreeRow> DefaultTreeRows() {
    return DefaultRows;
}

const std::string& DefaultTreeStructure() {
    static const std::string text = BuildDefaultTree();
    return text;
}

std::string TreeViewProgId(std::string_view viewClass) {
    if (viewClass.empty()) {
        return {};
    }
    std::string progId(platform::com::ProgIdPrefix);
    progId += viewClass;
    return progId;
}

std::vector<std::string> CaptionReferences(std::string_view caption) {
    std::vector<std::string> keys;
    std::size_t position = 0;
    while ((position = caption.find("$(", position)) != std::string_view::npos) {
        const std::size_t end = caption.find(')', position + 2);
        if (end == std::string_view::npos) {
            break;
        }
        keys.emplace_back(caption.substr(position + 2, end - position - 2));
        position = end + 1;
    }
    return keys;
}

std::string GetXMLParseErrorText(const platform::xml::XmlDocument* document) {
    if (document == nullptr) {
        return {};
    }
    const platform::xml::XmlParseError& error = document->ParseError();
    std::string text = "Your XML Document failed to load due the following error.\r\n";
    text += "Error #: " + std::to_string(error.errorCode) + ": " + error.reason;
    text += "Line #: " + std::to_string(error.line) + "\r\n";
    text += "Line Position: " + std::to_string(error.linepos) + "\r\n";
    text += "Position In File: " + std::to_string(error.filepos) + "\r\n";
    text += "Source Text: " + error.srcText + "\r\n";
    text += "Document URL: " + error.url;
    return text;
}

XmlNode FindElementByAttribute(const platform::xml::XmlNodeList& nodes, std::string_view name,
                               std::string_view value) {
    return FindIn(nodes, name, value);
}

std::vector<TreeNodeInfo> ReadTreeNodes(const XmlNode& root) {
    std::vector<TreeNodeInfo> nodes;
    CollectNodes(root, 1, nodes);
    return nodes;
}

XmlNode TreeRoot(const platform::xml::XmlDocument& document) {
    XmlNode root = document.DocumentElement();
    if (!root || root.NodeName() != TreeRootName) {
        return {};
    }
    return root;
}

} // namespace dtm
