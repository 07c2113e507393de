// ctl_TR_Monitor: the transaction monitor view, one text line per communication response of the instance.
#pragma once

#include "dtm/DTMMain.h"
#include "platform/com/ClassRegistry.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNode.h"
#include "views/framework/ViewBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {
class CheckBox;
class TextBox;
} // namespace platform::ui

namespace views {

// The diagnostic view of the transaction monitor. While it is initialised the instance state names it
// (DTMState.MonitorInvokeID), so the facade hands it every connect, disconnect and transaction response;
// it appends one line per response whose kind's check box is ticked. It changes nothing in the data set or
// in the communication. All boxes start clear, so nothing is shown until the user ticks one.
class ctl_TR_Monitor : public clsViewBase, public dtm::ITransactionMonitor {
public:
    static constexpr const char* ClassNameText = "ctl_TR_Monitor";

    // The kinds of response the monitor tells apart, each behind its own check box.
    enum class ResponseKind : uint8_t;

    ctl_TR_Monitor();

    // Appends the line of the first kind, in the order connect, disconnect, read, write, abort,
    // communication error, whose node the response holds and whose box is ticked. A text that is no XML
    // (or has a DTD), a document without any of the nodes, or only with kinds whose boxes are clear, shows
    // nothing; missing attributes show as empty values. Never throws for the content of the response.
    void DisplayTransactionResponse(const std::string& response) override;

    // Releasing a monitor also empties the instance state's monitor id (when it still names this view).
    bool IDtmActiveXControl_PrepareToRelease() override;

    // The response lines, each ended by CR LF.
    const std::string& ResponseText() const;

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void UserControl_Terminate() override;

private:
    void chkDisplayAll_Click();
    void cmdClearAll_Click();
    void UpdateHeadline(const platform::runtime::ElementPtr& element);
    std::string BuildLine(ResponseKind kind);
    std::string Attribute(std::string_view name) const;
    platform::ui::CheckBox& CheckBox(std::string_view name) const;
    platform::ui::TextBox& ResponseBox() const;

    // The last response document loaded and the node last selected in it (null when none was found).
    platform::xml::XmlDocument m_ResponseDoc;
    platform::xml::XmlNode m_ResponseNode;
};

// Registers the class "RX38T906_4_02.ctl_TR_Monitor" and its control kind. Registering again replaces the
// earlier entries.
void RegisterMonitorView(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
