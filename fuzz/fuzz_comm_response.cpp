// Fuzz target: arbitrary text as an FDT communication response. The parser must answer a document or
// nothing; what it answers must build and parse to the same document; and the communication manager,
// given the text as the awaited connect and transaction response, must end its process exactly once
// and leave no element marked as queued.
#include "platform/fdt/CommunicationDocuments.h"

#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/TransactionRequest.h"
#include "platform/xml/XmlNode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace platform;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Accepts every request and remembers the last invoke id; answers nothing by itself.
class SilentChannel : public fdt::IFdtCommunication {
public:
    bool IFdtCommunication_ConnectRequest(const std::shared_ptr<fdt::IFdtCommunicationEvents>&,
                                          const std::string& id, const std::string&,
                                          const std::string&) override {
        LastId = id;
        return true;
    }
    bool IFdtCommunication_TransactionRequest(const std::string& id, const std::string&) override {
        LastId = id;
        return true;
    }
    bool IFdtCommunication_DisconnectRequest(const std::string& id, const std::string&) override {
        LastId = id;
        return true;
    }
    bool IFdtCommunication_AbortRequest(const std::string&) override { return true; }
    std::string LastId;
};

class Element : public runtime::IPrivateDataElement {
public:
    std::string IPrivateDataElement_Name() const override { return "PHYS/A"; }
    void IPrivateDataElement_Name(const std::string&) override {}
    int32_t IPrivateDataElement_ValueType() const override { return 1; }
    void IPrivateDataElement_ValueType(int32_t) override {}
    int32_t IPrivateDataElement_ValueTypeLength() const override { return 1; }
    void IPrivateDataElement_ValueTypeLength(int32_t) override {}
    int32_t IPrivateDataElement_StatusFlags() const override { return Flags; }
    void IPrivateDataElement_StatusFlags(int32_t v) override { Flags = v; }
    int32_t IPrivateDataElement_ElementMode() const override { return 1; }
    void IPrivateDataElement_ElementMode(int32_t) override {}
    com::Variant IPrivateDataElement_TransientValue() const override { return {}; }
    void IPrivateDataElement_TransientValue(const com::Variant&) override {}
    com::Variant IPrivateDataElement_PersistentValue() const override { return {}; }
    void IPrivateDataElement_PersistentValue(const com::Variant&) override {}
    com::Variant IPrivateDataElement_DeviceValue() const override { return {}; }
    void IPrivateDataElement_DeviceValue(const com::Variant&) override {}
    bool IPrivateDataElement_InitNew(const com::Variant&, const com::Variant&) override { return true; }
    bool IPrivateDataElement_ReadFromPropBag(com::PropertyBag&, runtime::DTMContext&) override {
        return true;
    }
    bool IPrivateDataElement_WriteToPropBag(com::PropertyBag&, runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_ReadFromDtmVariable(xml::XmlNode, runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToDtmVariable(xml::XmlNode, runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToDocVariable(xml::XmlNode, runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_IsUploadParam(runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_IsDownloadParam(runtime::DTMContext&) override { return true; }
    bool IPrivateDataElement_IsDeviceCommand(runtime::DTMContext&) override { return false; }
    int32_t IPrivateDataElement_NestProcessLevel() const override { return 0; }
    void IPrivateDataElement_NestProcessLevel(int32_t) override {}
    int32_t Flags = 0;
};

// Addresses every element at slot 1, index 16; asks for a retry on busy answers, as the real model does.
class Model : public runtime::IPrivateDataModel {
public:
    std::string IPrivateDataModel_DTMName() override { return ""; }
    std::string IPrivateDataModel_DTMVendor() override { return ""; }
    std::string IPrivateDataModel_DTMVersion() override { return ""; }
    com::Variant IPrivateDataModel_DTMDate() override { return {}; }
    std::string IPrivateDataModel_DTMDescriptor() override { return ""; }
    void IPrivateDataModel_CreateModel(runtime::DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(runtime::DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const runtime::ElementPtr&, runtime::DTMContext&) override {}
    void IPrivateDataModel_DataSetChanged(runtime::DTMContext&) override {}
    bool IPrivateDataModel_BuildTransactionRequest(runtime::DTMContext&, runtime::TransactionRequest& r, bool,
                                                   const runtime::ElementPtr&) override {
        r.Slot = 1;
        r.Index = 16;
        return true;
    }
    bool IPrivateDataModel_ReadTransactionResponse(runtime::DTMContext& context,
                                                   runtime::TransactionRequest& r, bool,
                                                   const runtime::ElementPtr& e) override {
        if (r.ErrorData.size() > 1 && r.ErrorData[1] == 0xC2) {
            context.CommManager().RetryTransaction();
        }
        e->IPrivateDataElement_StatusFlags(e->IPrivateDataElement_StatusFlags() & ~0xF00008);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto parsed = fdt::ParseResponse(text)) {
        const std::string built = fdt::BuildDocument(*parsed);
        const auto again = fdt::ParseResponse(built);
        if (!again || fdt::BuildDocument(*again) != built) {
            Fail("response does not round-trip");
        }
    }
    if (const auto parsed = fdt::ParseRequest(text)) {
        const std::string built = fdt::BuildDocument(*parsed);
        const auto again = fdt::ParseRequest(built);
        if (!again || fdt::BuildDocument(*again) != built) {
            Fail("request does not round-trip");
        }
    }

    loop::ManualLoop loop;
    auto context = std::make_shared<runtime::DTMContext>();
    context->Loop(&loop);
    context->Parameters().DataModel(std::make_shared<Model>());
    auto element = std::make_shared<Element>();
    context->Parameters().Add(element);
    auto channel = std::make_shared<SilentChannel>();
    runtime::CommManager& comm = context->CommManager();
    comm.Communication(channel);
    int ends = 0;
    comm.StartProcess("p", {{element, false}}, 0, [&](bool) { ++ends; });
    // The text as the connect response; then, when connected, as every transaction response.
    comm.OnConnectResponse(channel->LastId, text);
    for (int turn = 0; turn < 40 && ends == 0; ++turn) {
        if (comm.State() == runtime::CommManager::ConnectionState::Disconnected) {
            break;
        }
        const std::string id = channel->LastId;
        if (comm.State() == runtime::CommManager::ConnectionState::Validating ||
            comm.State() == runtime::CommManager::ConnectionState::Connected) {
            comm.OnTransactionResponse(id, text);
        }
        loop.RunUntilIdle();
        if (id == channel->LastId && ends == 0) {
            loop.Advance(comm.ResponseTimeout()); // nothing new was sent: let the response time run out
        }
    }
    loop.RunUntilIdle();
    if (ends == 0) {
        comm.Terminate();
        loop.RunUntilIdle();
    }
    if (ends != 1) {
        Fail("process did not end exactly once");
    }
    if ((element->Flags & runtime::sfRequestQueued) != 0) {
        Fail("element left queued");
    }
    return 0;
}
