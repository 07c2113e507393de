// Test support of the cycle and read/write controls: a context on a manual loop with the real runtime, a
// scripted channel that answers through the loop, and a small model that codes data elements by address.
#pragma once

#include "datamodel/clsDataElement.h"
#include "platform/loop/EventLoop.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/IPrivateGUI.h"
#include "platform/runtime/TransactionRequest.h"
#include "tests/platform/runtime/OnlineFakes.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <memory>
#include <string>
#include <vector>

namespace views::testing {

using datamodel::clsDataElement;
using platform::runtime::DTMContext;
using platform::runtime::ElementPtr;

// Reads put the answer bytes into the device value of the element (or of every member of a record);
// writes send one zero byte per element. Elements at slot 255 cannot be coded.
class AddressModel : public platform::runtime::IPrivateDataModel {
public:
    std::string IPrivateDataModel_DTMName() override { return "Test"; }
    std::string IPrivateDataModel_DTMVendor() override { return "Vendor"; }
    std::string IPrivateDataModel_DTMVersion() override { return "1"; }
    platform::com::Variant IPrivateDataModel_DTMDate() override { return platform::com::Variant::Date(0); }
    std::string IPrivateDataModel_DTMDescriptor() override { return ""; }
    void IPrivateDataModel_CreateModel(DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const ElementPtr&, DTMContext&) override {}
    void IPrivateDataModel_DataSetChanged(DTMContext&) override {}

    bool IPrivateDataModel_BuildTransactionRequest(DTMContext&,
                                                   platform::runtime::TransactionRequest& request,
                                                   bool bWrite, const ElementPtr& element) override {
        auto e = std::dynamic_pointer_cast<clsDataElement>(element);
        if (!e || e->Slot == 255) {
            return false;
        }
        request.Slot = static_cast<uint8_t>(e->Slot);
        request.Index = static_cast<uint8_t>(e->index);
        if (bWrite) {
            request.Data = {0};
        }
        return true;
    }

    bool IPrivateDataModel_ReadTransactionResponse(DTMContext& context,
                                                   platform::runtime::TransactionRequest& response,
                                                   bool bWrite, const ElementPtr& element) override {
        auto e = std::dynamic_pointer_cast<clsDataElement>(element);
        if (!e) {
            return false;
        }
        std::vector<ElementPtr> targets = {element};
        if (!e->Name.empty() && e->Name.back() == '/') {
            targets = context.Parameters().GetElements(e->Name);
        }
        for (const ElementPtr& t : targets) {
            if (!bWrite && response.ErrorData.empty()) {
                t->IPrivateDataElement_DeviceValue(platform::com::Variant::ByteArray(response.Data));
            }
        }
        return true;
    }
};

// Counts the change notifications that reach the views.
class RecordingGUI : public platform::runtime::IPrivateGUI {
public:
    void IPrivateGUI_ParameterChanged(const ElementPtr& element, const std::string&) override {
        Changed.push_back(element->IPrivateDataElement_Name());
    }
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }
    std::vector<std::string> Changed;
};

// A context of the build's installation folder (dictionary 1033) on a manual loop, with the address model,
// the identity elements the connection reads and a scripted channel; messages are recorded.
struct OnlineContextFixture {
    OnlineContextFixture() : channel(std::make_shared<platform::runtime::testing::ScriptedChannel>(loop)) {
        context->Loop(&loop);
        context->InstallFolder(DTM_TEST_INSTALL_DIR);
        context->Dictionary().Load(*context, "DTMDictionary");
        context->MessageBoxService(messages);
        context->Parameters().DataModel(model);
        Add("PHYS/DEVICE_MAN_ID", 1, 10);
        Add("PHYS/DEVICE_ID", 1, 11);
        channel->Memory[{1, 10}] = {0x00, 0x1A};
        channel->Memory[{1, 11}] = {'T', '3', 'P', 'A'};
        context->GUIManager().RegisterGUI("gui", gui, true);
    }

    std::shared_ptr<clsDataElement> Add(const std::string& name, int16_t slot, int16_t index) {
        auto e = std::make_shared<clsDataElement>();
        e->Name = name;
        e->Slot = slot;
        e->index = index;
        context->Parameters().Add(e);
        return e;
    }
    void Connect() { context->CommManager().Communication(channel); }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : messages->Boxes) {
            texts.push_back(box.prompt);
        }
        return texts;
    }

    platform::loop::ManualLoop loop;
    platform::loop::ScopedCurrentLoop currentLoop{loop};
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<AddressModel> model = std::make_shared<AddressModel>();
    std::shared_ptr<platform::runtime::testing::ScriptedChannel> channel;
    std::shared_ptr<platform::runtime::testing::ScriptedMessageBoxService> messages =
        std::make_shared<platform::runtime::testing::ScriptedMessageBoxService>();
    std::shared_ptr<RecordingGUI> gui = std::make_shared<RecordingGUI>();
};

} // namespace views::testing
