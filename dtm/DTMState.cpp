#include "dtm/DTMState.h"

#include "datamodel/LanguageTexts.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "dtm/NavigationTree.h"
#include "platform/com/ClassRegistry.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/xml/XmlDocument.h"

#include <exception>

namespace dtm {

namespace {

using platform::runtime::DTMContext;

constexpr int32_t vbOKOnly = 0;
// The AI block's CHANNEL value that names the volume flow of transducer block 1.
constexpr int32_t VolumeFlowChannel = 273;

} // namespace

void DTMState::Init(DTMContext& context) {
    Archive = std::make_shared<platform::controls::ArchiveObject>();
    context.RegisterArchive(Archive, Archive->ClassName());
    const clsWindowsVersion version =
        m_VersionSource ? clsWindowsVersion(m_VersionSource) : clsWindowsVersion();
    Is95_98_Or_Me = version.Is_95_98_Or_Me();
}

std::string DTMState::InitialTree(DTMContext& context) const {
    const platform::com::ClassRegistry& classes =
        m_Classes != nullptr ? *m_Classes : platform::com::ClassRegistry::Instance();
    try {
        // Created only to read its design-time tree; released again at the end of this scope.
        const auto view =
            std::dynamic_pointer_cast<INavigationTreeStructure>(classes.TryCreate(NavigationViewProgId));
        if (view) {
            return view->TreeStructure();
        }
    } catch (const std::exception& error) {
        datamodel::TraceLine("DTMState-UpdateNavigationStructure", error.what(), &context);
    }
    // Until the navigation view exists (or when it cannot be made) the tree is the one it would carry.
    datamodel::TraceLine("DTMState-UpdateNavigationStructure", "Default tree used", &context);
    return DefaultTreeStructure();
}

void DTMState::UpdateNavigationStructure(DTMContext& context) {
    // The text is worked on aside and stored only once it has parsed, so a tree that does not load never
    // replaces the stored one.
    const std::string source = m_TreeStructure.empty() ? InitialTree(context) : m_TreeStructure;

    platform::xml::XmlDocument tree;
    if (!tree.LoadXml(source)) {
        context.MsgBox(GetXMLParseErrorText(&tree), vbOKOnly);
        return;
    }
    const platform::xml::XmlNode root = TreeRoot(tree);
    if (!root) {
        return;
    }
    const platform::xml::XmlNodeList children = root.ChildNodes();

    const std::string channelPath = datamodel::GetBlockPathByIndex(1, context) + "CHANNEL";
    std::string caption;
    if (auto channel = std::dynamic_pointer_cast<datamodel::clsDataElement>(
            context.Parameters().GetElement(channelPath))) {
        const std::optional<bool> isVolumeFlow =
            platform::com::VbEqual(channel->TransientValue, platform::com::Variant::Long(VolumeFlowChannel));
        caption = isVolumeFlow.value_or(false) ? AICaptionVolumeFlow : AICaptionMassFlow;
    }
    for (std::string_view functionId : AINodeFunctionIds) {
        platform::xml::XmlNode node = FindElementByAttribute(children, TreeAttrFunctionId, functionId);
        if (node) {
            node.SetAttribute(TreeAttrCaption, caption);
        }
    }
    m_TreeStructure = tree.Xml();

    platform::runtime::GUIManager& guis = context.GUIManager();
    // The list is taken once: views that close while they are told are simply not found.
    const platform::com::Collection<std::string> openViews = guis.OpenGUIList();
    for (const std::string& invokeId : openViews) {
        try {
            const auto view = std::dynamic_pointer_cast<INavigationTreeStructure>(guis.GetGUI(invokeId));
            if (view) {
                view->TreeStructure(m_TreeStructure);
            }
        } catch (const std::exception& error) {
            datamodel::TraceLine("DTMState-UpdateNavigationStructure", error.what(), &context);
        }
    }
}

} // namespace dtm
