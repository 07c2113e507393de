// ctlChannelAssign: the channel assignment view (module choice per function-block slot, slave parameter set).
#pragma once

#include "platform/runtime/RuntimeFwd.h"
#include "views/framework/ViewBase.h"

#include <cstdint>

namespace views {

// The view in which the user picks the module of each function-block slot, sees the resulting slave
// parameter set as hex text and applies the choice to the process-data channels. It holds no configuration
// of its own: the facade's slave-parameter-set handling keeps choices, hex text and bytes in step (and
// rejects a typed hex text that is no valid set, keeping the old one), so the view only binds the elements.
// At Init the choice of every slot whose value channel the frame has protected is locked (status flag 0x1).
class ctlChannelAssign : public clsViewBase {
public:
    static constexpr const char* ClassNameText = "ctlChannelAssign";

    ctlChannelAssign();

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    // The embedded controls first, then the slot locks: both belong to the end of Init.
    void InitEmbeddedViews() override;

private:
    // Locks or unlocks the choice of each slot from the protection of its value channel and announces
    // each choice, so that every open view shows the new lock state. A slot count that names a missing
    // choice element raises 91.
    void SetParametersForProtectedChannelsToWriteProtected();
    // Brings the channels in line with the choices, asks the frame to save the instance and traces the
    // state of the ten channels. Errors end in a trace line; the user sees no message.
    void StoreNewConfig_Click();
    void UpdateHeadline(const platform::runtime::ElementPtr& element);
};

} // namespace views
