// ctlSeparator: the titled frame line the navigation control places between the views it hosts.
#pragma once

#include "views/framework/ViewBase.h"

#include <memory>
#include <string>

namespace views {

// A view reduced to registration and language: no parameter site, no trace lines, its release never
// refuses. Its title is persisted as "Title"; growing or shrinking it changes the widths of frame and title
// by the same amount (heights stay).
class ctlSeparator : public clsViewBase {
public:
    static constexpr const char* ClassNameText = "ctlSeparator";

    ctlSeparator();

    const std::string& Caption() const;
    void Caption(const std::string& caption);

    // Nothing: the separator has no help control.
    std::shared_ptr<platform::controls::ctlParamHelp> GetParamHelpCtl() override { return nullptr; }

    float LastWidth() const { return m_LastWidth; }

protected:
    void UserControl_Resize() override;
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;

    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override { return true; }
    void ForwardParameterChanged(const platform::runtime::ElementPtr&) override {}
    void ForwardParameterSetChanged() override {}
    void ForwardValidateParameters() override {}
    void EnableControls(bool) override {}

private:
    float m_LastWidth = 0;
};

} // namespace views
