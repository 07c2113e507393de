// DTMState: the per-instance values shared by facade, function manager and views; the AI tree captions.
#pragma once

#include "datamodel/FacadeServices.h"
#include "dtm/clsWindowsVersion.h"
#include "platform/com/Variant.h"
#include "platform/controls/ArchiveObject.h"
#include "platform/runtime/RuntimeFwd.h"

#include <memory>
#include <string>

namespace platform::com {
class ClassRegistry;
} // namespace platform::com

namespace dtm {

// The capability of the system's navigation view to give and take the navigation tree document. Reading
// gives the view's tree (the default tree of its design before anything was put); putting a tree makes the
// view resolve the caption references and reload the tree with the same node selected.
class INavigationTreeStructure {
public:
    virtual ~INavigationTreeStructure() = default;
    virtual std::string TreeStructure() const = 0;
    virtual void TreeStructure(const std::string& xml) = 0;
};

// The ProgID of the system's navigation view.
inline constexpr const char* NavigationViewProgId = "RX38T906_4_02.ctlNavigation";

// One per instance, held by the runtime context (DTMContext::DTMState) and reached through it by name.
// Every member is a plain field; Init and UpdateNavigationStructure are the two operations.
class DTMState : public platform::com::Object, public datamodel::INavigationStructure {
public:
    std::string ClassName() const override { return "DTMState"; }

    // The instance's archive object, made by Init and registered with the runtime.
    std::shared_ptr<platform::controls::ArchiveObject> Archive;
    // The navigation tree document; empty until the first UpdateNavigationStructure.
    std::string m_TreeStructure;
    // True while a device method of this instance runs (only one runs at a time).
    bool IsMethodRunning = false;
    // The invoke id of the open transaction monitor view; empty when none is open.
    std::string MonitorInvokeID;
    // Whether the system is Windows 95, 98 or Me; set by Init, never on this platform.
    bool Is95_98_Or_Me = false;

    // Creates and registers the archive object and reads the operating-system version.
    void Init(platform::runtime::DTMContext& context);

    // Rewrites the captions of the four AI nodes from the AI block's CHANNEL (volume flow at 273, mass flow
    // otherwise, "" without the element), stores the tree and puts it into every open navigation view.
    // The first call starts from the navigation view's own tree; when that view cannot be made, from the
    // default tree. A stored tree that does not parse is reported in a message box and nothing changes.
    void UpdateNavigationStructure(platform::runtime::DTMContext& context) override;

    // ---- for hosts and tests ---------------------------------------------------------------------------
    // Where the navigation view is created for its tree; the process-wide registry unless set. Not owned.
    void SetClassRegistry(const platform::com::ClassRegistry* classes) { m_Classes = classes; }
    // The version source Init reads; the running system unless set.
    void SetVersionSource(clsWindowsVersion::VersionSource source) { m_VersionSource = std::move(source); }

private:
    std::string InitialTree(platform::runtime::DTMContext& context) const;

    const platform::com::ClassRegistry* m_Classes = nullptr;
    clsWindowsVersion::VersionSource m_VersionSource;
};

} // namespace dtm
