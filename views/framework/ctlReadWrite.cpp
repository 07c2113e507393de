#include "views/framework/ctlReadWrite.h"

#include "datamodel/LanguageHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/TransactionGroup.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/CycleControls.h"
#include "views/framework/LanguageCaptions.h"

namespace views {

using platform::com::Variant;
namespace ui = platform::ui;

namespace {

constexpr const char* ReadWriteClassName = "ctlReadWrite";

const Variant& DefaultBackColor() {
    static const Variant color(static_cast<int32_t>(ui::vbButtonFace));
    return color;
}

std::function<std::string()> Place(const char* event) {
    return [event] { return std::string(ReadWriteClassName) + "-" + event; };
}

} // namespace

ctlReadWrite::ctlReadWrite() : UserControl(ReadWriteClassName) {
    ui::LoadDesign(*this, HelperControlDesign(ReadWriteClassName));
    m_Read = &Get<ui::CommandButton>("cmdRead");
    m_Write = &Get<ui::CommandButton>("cmdWrite");
    // Taken once from the design, so every later size keeps the buttons' share of the width.
    m_ButtonWidthRatio = ScaleWidth() > 0 ? m_Read->Width() / ScaleWidth() : 0.5f;
    m_Read->Click.Connect([this] { DoReadWrite(false); });
    m_Write->Click.Connect([this] { DoReadWrite(true); });
}

ctlReadWrite::~ctlReadWrite() = default;

std::vector<ui::PropertySpec> ctlReadWrite::DesignKeys() {
    return {ui::DesignKey("BackColor", ui::PropType::Color),
            ui::DesignKey("AutoDownloadNeeded", ui::PropType::Boolean),
            ui::DesignKey("ReadWriteOption", ui::PropType::Long)};
}

void ctlReadWrite::BackColor(ui::OleColor color) {
    if (color != UserControl::BackColor()) {
        UserControl::BackColor(color);
    }
}

void ctlReadWrite::ReadWriteOption(int32_t option) {
    if (option != m_ReadWriteOption) {
        m_ReadWriteOption = option;
        Layout();
    }
}

void ctlReadWrite::UserControl_InitProperties() {
    UserControl::BackColor(ui::vbButtonFace);
    m_AutoDownloadNeeded = false;
    m_ReadWriteOption = DefaultReadWriteOption;
    Layout();
}

void ctlReadWrite::UserControl_ReadProperties(const platform::com::PropertyBag& bag) {
    UserControl::BackColor(
        static_cast<ui::OleColor>(platform::com::CLng(bag.ReadProperty("BackColor", DefaultBackColor()))));
    m_AutoDownloadNeeded =
        platform::com::CBool(bag.ReadProperty("AutoDownloadNeeded", Variant::Boolean(false)));
    m_ReadWriteOption =
        platform::com::CLng(bag.ReadProperty("ReadWriteOption", Variant(DefaultReadWriteOption)));
    Layout();
}

void ctlReadWrite::UserControl_WriteProperties(platform::com::PropertyBag& bag) {
    bag.WriteProperty("BackColor", Variant(static_cast<int32_t>(UserControl::BackColor())),
                      DefaultBackColor());
    bag.WriteProperty("AutoDownloadNeeded", Variant::Boolean(m_AutoDownloadNeeded), Variant::Boolean(false));
    bag.WriteProperty("ReadWriteOption", Variant(m_ReadWriteOption), Variant(DefaultReadWriteOption));
}

void ctlReadWrite::UserControl_Resize() {
    Layout();
}

void ctlReadWrite::Layout() {
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    const bool visible = m_ReadWriteOption != 0;
    m_Read->Visible(visible);
    m_Write->Visible(visible);
    const float buttonWidth = width * m_ButtonWidthRatio;
    m_Read->Move(m_Read->Left(), 0, buttonWidth, height);
    m_Write->Move(width - buttonWidth, 0, buttonWidth, height);
}

void ctlReadWrite::Init(const std::shared_ptr<platform::runtime::DTMContext>& context, int16_t readMode) {
    m_Context = context;
    m_TransGrp = platform::runtime::NewTransGrp();
    if (!m_Context) {
        return;
    }
    m_TransGrp->Init(*m_Context);
    if (readMode == srmRead ||
        (readMode == srmReadIfConnected && m_Context->CommManager().Communication() != nullptr)) {
        DoReadWrite(false);
    }
}

void ctlReadWrite::IViewHelperControl_Init(const std::shared_ptr<platform::runtime::DTMContext>& context,
                                           int32_t mode) {
    // A mode outside the enumeration starts nothing, as the third mode does.
    Init(context, mode >= 0 && mode <= 2 ? static_cast<int16_t>(mode) : int16_t{2});
}

void ctlReadWrite::SetLanguage(int32_t languageId) {
    (void)languageId;
    if (m_Context) {
        SetControlsLanguage(*m_Context, std::string(ReadWriteClassName) + "_", Controls());
    }
}

bool ctlReadWrite::ReadParameter() {
    DoReadWrite(false);
    return false;
}

bool ctlReadWrite::WriteParameter() {
    DoReadWrite(true);
    return false;
}

void ctlReadWrite::EnableControls(bool bEnable) {
    m_Read->Enabled(bEnable);
    // The lowest user level may read but not write; without a context there is no user to allow it.
    m_Write->Enabled(bEnable && m_Context && m_Context->User().UserLevel != 0);
}

void ctlReadWrite::Clear() {
    if (m_TransGrp) {
        m_TransGrp->Exit();
    }
}

std::shared_ptr<platform::runtime::IPrivateProcess> ctlReadWrite::Self() {
    return std::dynamic_pointer_cast<platform::runtime::IPrivateProcess>(shared_from_this());
}

void ctlReadWrite::DoReadWrite(bool bWrite) {
    if (!m_Context || !m_TransGrp) {
        return;
    }
    if (m_AutoDownloadNeeded && bWrite) {
        if (m_Context->CommManager().Communication() == nullptr) {
            ShowMessage("error_at_connect");
            return;
        }
        if (!m_Context->OnlineParameter().StartTransfer(datamodel::NewGuidString(Variant::Boolean(false)), "",
                                                        true, DownloadStatusMask, 0, 0, Self())) {
            ShowMessage("cannot_write_device_data");
        }
        return;
    }
    if (m_TransGrp->Busy() != 0) {
        return; // a click while the previous run goes on is ignored
    }
    if (m_TransGrp->OpenConnection() != 0) {
        ShowMessage("error_at_connect");
        return;
    }
    if (bWrite) {
        OnAddWriteRequests.Raise(Place("OnAddWriteRequests"), m_TransGrp);
    } else {
        OnAddReadRequests.Raise(Place("OnAddReadRequests"), m_TransGrp);
    }
    const int32_t rc = m_TransGrp->Start(Self(), true, true);
    if (rc == 0 || rc == 6) {
        return;
    }
    m_TransGrp->Close();
    ShowMessage(bWrite ? "cannot_write_device_data" : "cannot_read_device_data");
}

void ctlReadWrite::IPrivateProcess_OnProcessProgress(const std::string& invokeId, const Variant& progress) {
    (void)invokeId;
    (void)progress;
}

void ctlReadWrite::IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant& result) {
    (void)invokeId;
    (void)result;
}

void ctlReadWrite::ShowMessage(const char* key) {
    m_Context->MsgBox(datamodel::GetLangText(*m_Context, key), 0);
}

} // namespace views
