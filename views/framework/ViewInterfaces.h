// The system's own view interfaces: view search (IPrivateNavigation with its search record), the cyclic
// and read/write capabilities of the online views, and the calls a view makes on its helper controls.
#pragma once

#include "dtm/clsFunctionMan.h"
#include "platform/com/Collection.h"
#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace views {

// One search result: a record without behaviour. The walkers fill only ItemType, DictKey and Pfad.
class clsSearchItem : public platform::com::Object {
public:
    std::string ClassName() const override { return "clsSearchItem"; }

    std::string Name;
    std::string Label;
    std::string ToolTip;
    std::string Help;
    std::string EnumLst;
    std::string ItemType;
    std::string DictKey;
    std::string Pfad;
};
using SearchItemPtr = std::shared_ptr<clsSearchItem>;
using SearchItems = platform::com::Collection<SearchItemPtr>;

// The view-search interface of the pages and of the views that host pages. GetParameters (inherited, so the
// function manager's documentation walk finds the views) answers the parameter controls as the view's
// control collection holds them, nested views first. The other members do nothing by default, as the
// interface class itself does; a page overrides them with the search walkers. ctlName is the name under
// which the caller knows the view (the hosting control's name), empty for a top-level view.
class IPrivateNavigation : public dtm::IPrivateNavigation {
public:
    // Prepares the parameter controls for a search; data is not used.
    virtual void IPrivateNavigation_InitControl(const platform::com::Variant& data) { (void)data; }
    // The parameter controls bound to parTag, keyed by their control path.
    virtual SearchItems IPrivateNavigation_FindParameters(const std::string& parTag,
                                                          const std::string& ctlName) {
        (void)parTag;
        (void)ctlName;
        return {};
    }
    // The caption-bearing controls and tabs with their dictionary keys, keyed by their control path.
    virtual SearchItems IPrivateNavigation_GetDictKeys(const std::string& ctlName) {
        (void)ctlName;
        return {};
    }
    // Follows a control path to a control and focuses it; true when it was found. An empty path asks for
    // the pending jump of the function manager.
    virtual bool IPrivateNavigation_ShowControl(const std::string& controlPfad, const std::string& ctlName) {
        (void)controlPfad;
        (void)ctlName;
        return false;
    }
};

// The cyclic views (and the archive view): callers outside the system switch the refresh and set its time.
class IPrivateGUICycle {
public:
    virtual ~IPrivateGUICycle() = default;
    // 1 switches the cyclic refresh on, anything else off.
    virtual void IPrivateGUICycle_SetCyclicRefresh(int32_t mode) = 0;
    // The cycle interval in ms.
    virtual void IPrivateGUICycle_SetCycleTime(int32_t milliseconds) = 0;
};

// The views with a read/write control (and the device-command page).
class IPrivateGUIReadWriteSaveLoad {
public:
    virtual ~IPrivateGUIReadWriteSaveLoad() = default;
    // 1: read only; 3: read and write.
    virtual int32_t IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption() = 0;
    virtual bool IPrivateGUIReadWriteSaveLoad_ReadParameter() = 0;
    virtual bool IPrivateGUIReadWriteSaveLoad_WriteParameter() = 0;
};

// What the view base calls on the helper controls a view embeds under the names "ctlCycle1" (cyclic refresh)
// and "ctlReadWrite1" (read/write): their inner user control implements this. A control of that name
// without it is skipped, as a late-bound call on a missing member would be.
class IViewHelperControl {
public:
    virtual ~IViewHelperControl() = default;
    // From InitControls, after the parameter site (and the headline): mode 1 is the helper's "if connected"
    // start mode (scmStartIfConnected, srmReadIfConnected).
    virtual void IViewHelperControl_Init(const std::shared_ptr<platform::runtime::DTMContext>& context,
                                         int32_t mode) = 0;
    virtual void IViewHelperControl_SetLanguage(int32_t languageId) = 0;
    virtual void IViewHelperControl_EnableControls(bool enable) = 0;
    // From ExitControls: stops the helper's work and releases its transaction group.
    virtual void IViewHelperControl_Clear() = 0;
};

} // namespace views
