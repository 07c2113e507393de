// Fakes for the runtime's online tests: a scripted frame channel that answers through the loop, a small
// element and model that code DPV1 requests as plain bytes, and a recording process sink.
#pragma once

#include "platform/com/Variant.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/TransactionRequest.h"
#include "platform/xml/XmlNode.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::runtime::testing {

// What the channel does with the next transaction request.
enum class Answer { Normal, DeviceError, CommunicationError, NoAnswer, Abort, Garbage };

struct ScriptStep {
    Answer answer = Answer::Normal;
    std::vector<uint8_t> errorCode; // for DeviceError
};

// A channel with a device memory of (slot, index) -> bytes. Every request is recorded; every accepted one
// is answered by a task posted to the loop, never inside the request call.
class ScriptedChannel : public fdt::IFdtCommunication {
public:
    struct Sent {
        std::string kind; // "connect", "read", "write", "disconnect", "abort"
        std::string invokeId;
        fdt::Request request;
    };

    explicit ScriptedChannel(loop::ManualLoop& loop) : m_Loop(loop) {}

    bool IFdtCommunication_ConnectRequest(const std::shared_ptr<fdt::IFdtCommunicationEvents>& events,
                                          const std::string& invokeId, const std::string& protocolId,
                                          const std::string& request) override {
        auto parsed = fdt::ParseRequest(request);
        if (!parsed || !events || protocolId != fdt::ProfibusDPV1ProtocolId || RefuseConnect) {
            return false;
        }
        m_Events = events;
        Log.push_back({"connect", invokeId, *parsed});
        const auto connect = std::get<fdt::ConnectRequest>(*parsed);
        if (!ConnectAnswers) {
            return true;
        }
        fdt::ConnectResponse response{Reference, connect.Api, connect.BusAddress, MaxLenDataUnit,
                                      ConnectError};
        Post([this, invokeId, doc = fdt::BuildDocument(response)] {
            if (auto e = m_Events.lock()) {
                e->IFdtCommunicationEvents_OnConnectResponse(invokeId, doc);
            }
        });
        return true;
    }

    bool IFdtCommunication_TransactionRequest(const std::string& invokeId,
                                              const std::string& request) override {
        auto parsed = fdt::ParseRequest(request);
        if (!parsed) {
            return false;
        }
        ScriptStep step;
        if (!Script.empty()) {
            step = Script.front();
            Script.pop_front();
        }
        std::string doc;
        if (const auto* read = std::get_if<fdt::ReadRequest>(&*parsed)) {
            Log.push_back({"read", invokeId, *parsed});
            fdt::ReadResponse r{read->CommunicationReference, read->Slot, read->Index, {}, {}};
            if (step.answer == Answer::DeviceError) {
                r.ErrorCode = step.errorCode;
            } else {
                r.Data = Memory[{read->Slot, read->Index}];
            }
            doc = fdt::BuildDocument(r);
        } else if (const auto* write = std::get_if<fdt::WriteRequest>(&*parsed)) {
            Log.push_back({"write", invokeId, *parsed});
            fdt::WriteResponse r{write->CommunicationReference, write->Slot, write->Index, {}};
            if (step.answer == Answer::DeviceError) {
                r.ErrorCode = step.errorCode;
            } else {
                Memory[{write->Slot, write->Index}] = write->Data;
            }
            doc = fdt::BuildDocument(r);
        } else {
            return false;
        }
        switch (step.answer) {
        case Answer::NoAnswer:
            return true;
        case Answer::CommunicationError:
            doc = fdt::BuildDocument(fdt::CommunicationError{Reference, fdt::ceTimeout, "", {}, "no answer"});
            break;
        case Answer::Garbage:
            doc = "<FDT><ReadResponse slot=\"x\"/></FDT>";
            break;
        case Answer::Abort:
            Post([this] {
                if (auto e = m_Events.lock()) {
                    e->IFdtCommunicationEvents_OnAbort(fdt::BuildDocument(fdt::Abort{Reference}));
                }
            });
            return true;
        default:
            break;
        }
        Post([this, invokeId, doc] {
            if (auto e = m_Events.lock()) {
                e->IFdtCommunicationEvents_OnTransactionResponse(invokeId, doc);
            }
        });
        return true;
    }

    bool IFdtCommunication_DisconnectRequest(const std::string& invokeId,
                                             const std::string& request) override {
        auto parsed = fdt::ParseRequest(request);
        if (!parsed) {
            return false;
        }
        Log.push_back({"disconnect", invokeId, *parsed});
        Post([this, invokeId] {
            if (auto e = m_Events.lock()) {
                e->IFdtCommunicationEvents_OnDisconnectResponse(
                    invokeId, fdt::BuildDocument(fdt::DisconnectResponse{Reference, 0, 126, {}}));
            }
        });
        return true;
    }

    bool IFdtCommunication_AbortRequest(const std::string& communicationReference) override {
        Log.push_back({"abort", communicationReference, fdt::DisconnectRequest{communicationReference}});
        return communicationReference == Reference;
    }

    // The kinds sent, in order, e.g. "connect read:1/16 write:1/17".
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Sent& s : Log) {
            std::string k = s.kind;
            if (const auto* r = std::get_if<fdt::ReadRequest>(&s.request)) {
                k += ":" + std::to_string(r->Slot) + "/" + std::to_string(r->Index);
            } else if (const auto* w = std::get_if<fdt::WriteRequest>(&s.request)) {
                k += ":" + std::to_string(w->Slot) + "/" + std::to_string(w->Index);
            }
            kinds.push_back(k);
        }
        return kinds;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const std::string& k : Kinds()) {
            n += k == kind ? 1 : 0;
        }
        return n;
    }

    std::map<std::pair<uint8_t, uint8_t>, std::vector<uint8_t>> Memory;
    std::deque<ScriptStep> Script;
    std::vector<Sent> Log;
    std::string Reference = "7C1D0B52-6E0A-4B37-9D43-0F6E4C2A1B90";
    uint8_t MaxLenDataUnit = 240;
    std::vector<uint8_t> ConnectError;
    bool ConnectAnswers = true;
    bool RefuseConnect = false;

private:
    void Post(std::function<void()> task) { m_Loop.Post(std::move(task)); }

    loop::ManualLoop& m_Loop;
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_Events;
};

// An element with a DPV1 address; "X/" names are record nodes whose members share their address.
class OnlineElement : public IPrivateDataElement {
public:
    OnlineElement(std::string name, uint8_t slot, uint8_t index, int32_t length = 1)
        : Name(std::move(name)), Slot(slot), Index(index), Length(length) {}

    std::string IPrivateDataElement_Name() const override { return Name; }
    void IPrivateDataElement_Name(const std::string& v) override { Name = v; }
    int32_t IPrivateDataElement_ValueType() const override { return 1; }
    void IPrivateDataElement_ValueType(int32_t) override {}
    int32_t IPrivateDataElement_ValueTypeLength() const override { return Length; }
    void IPrivateDataElement_ValueTypeLength(int32_t v) override { Length = v; }
    int32_t IPrivateDataElement_StatusFlags() const override { return Flags; }
    void IPrivateDataElement_StatusFlags(int32_t v) override { Flags = v; }
    int32_t IPrivateDataElement_ElementMode() const override { return Mode; }
    void IPrivateDataElement_ElementMode(int32_t v) override { Mode = v; }
    com::Variant IPrivateDataElement_TransientValue() const override { return Transient; }
    void IPrivateDataElement_TransientValue(const com::Variant& v) override { Transient = v; }
    com::Variant IPrivateDataElement_PersistentValue() const override { return {}; }
    void IPrivateDataElement_PersistentValue(const com::Variant&) override {}
    com::Variant IPrivateDataElement_DeviceValue() const override { return Device; }
    void IPrivateDataElement_DeviceValue(const com::Variant& v) override { Device = v; }
    bool IPrivateDataElement_InitNew(const com::Variant&, const com::Variant&) override { return true; }
    bool IPrivateDataElement_ReadFromPropBag(com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToPropBag(com::PropertyBag&, DTMContext&) override { return true; }
    bool IPrivateDataElement_ReadFromDtmVariable(xml::XmlNode, DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToDtmVariable(xml::XmlNode, DTMContext&) override { return true; }
    bool IPrivateDataElement_WriteToDocVariable(xml::XmlNode, DTMContext&) override { return true; }
    bool IPrivateDataElement_IsUploadParam(DTMContext&) override { return Upload; }
    bool IPrivateDataElement_IsDownloadParam(DTMContext&) override { return Download; }
    bool IPrivateDataElement_IsDeviceCommand(DTMContext&) override { return Command; }
    int32_t IPrivateDataElement_NestProcessLevel() const override { return 0; }
    void IPrivateDataElement_NestProcessLevel(int32_t) override {}

    std::string Name;
    uint8_t Slot;
    uint8_t Index;
    int32_t Length;
    int32_t Flags = 0;
    int32_t Mode = 0;
    bool Upload = false, Download = false, Command = false;
    bool TextValue = false; // decoded as a text rather than bytes
    com::Variant Transient, Device;
};

// Codes an element's transient byte array as the write data and takes read data as its device value.
// Error_Code_1 0xC2 asks for a retry up to six times in a row, as the real model does; a successful write
// of an element of mode 1 asks for a read back.
class OnlineModel : public IPrivateDataModel {
public:
    std::string IPrivateDataModel_DTMName() override { return "Online"; }
    std::string IPrivateDataModel_DTMVendor() override { return "Vendor"; }
    std::string IPrivateDataModel_DTMVersion() override { return "1"; }
    com::Variant IPrivateDataModel_DTMDate() override { return com::Variant::Date(0); }
    std::string IPrivateDataModel_DTMDescriptor() override { return ""; }
    void IPrivateDataModel_CreateModel(DTMContext&) override {}
    void IPrivateDataModel_SetLanguage(DTMContext&, int32_t) override {}
    void IPrivateDataModel_DataChanged(const ElementPtr&, DTMContext&) override {}
    void IPrivateDataModel_DataSetChanged(DTMContext&) override {}

    bool IPrivateDataModel_BuildTransactionRequest(DTMContext& context, TransactionRequest& request,
                                                   bool bWrite, const ElementPtr& element) override {
        auto e = std::dynamic_pointer_cast<OnlineElement>(element);
        if (!e || e->Slot == 255) {
            return false;
        }
        request.Slot = e->Slot;
        request.Index = e->Index;
        if (bWrite) {
            Builds.push_back(e->Name);
            const auto& v = e->Transient;
            if (v.Type() == com::VarType::ByteArray) {
                request.Data = v.AsBytes();
            } else {
                request.Data.assign(static_cast<std::size_t>(std::max(e->Length, 0)), 0);
            }
        }
        (void)context;
        return true;
    }

    bool IPrivateDataModel_ReadTransactionResponse(DTMContext& context, TransactionRequest& response,
                                                   bool bWrite, const ElementPtr& element) override {
        auto e = std::dynamic_pointer_cast<OnlineElement>(element);
        if (!e || e->Slot != response.Slot || e->Index != response.Index) {
            return false;
        }
        Taken.push_back(e->Name + (bWrite ? ":w" : ":r"));
        const int32_t code1 = response.ErrorData.size() > 1 ? response.ErrorData[1] : 0;
        int32_t c = code1 == 0 ? 0 : code1 == 0xC2 ? 0x200000 : 0x300000;
        if (code1 == 0xC2 && m_Busy < 6) {
            ++m_Busy;
            context.CommManager().RetryTransaction();
        } else {
            m_Busy = 0;
        }
        std::vector<ElementPtr> targets = {element};
        if (e->Name.back() == '/') {
            targets = context.Parameters().GetElements(e->Name);
        }
        for (const ElementPtr& t : targets) {
            if (!bWrite && c == 0) {
                auto te = std::dynamic_pointer_cast<OnlineElement>(t);
                t->IPrivateDataElement_DeviceValue(
                    te && te->TextValue
                        ? com::Variant::String(std::string(response.Data.begin(), response.Data.end()))
                        : com::Variant::ByteArray(response.Data));
            }
            t->IPrivateDataElement_StatusFlags((t->IPrivateDataElement_StatusFlags() & ~0xF00008) | c);
        }
        if (bWrite && c == 0 && (e->Mode & 1) != 0) {
            context.CommManager().AddRequest(element, 0, true, 0);
        }
        return true;
    }

    std::vector<std::string> Builds;
    std::vector<std::string> Taken;

private:
    int32_t m_Busy = 0;
};

class RecordingProcess : public IPrivateProcess {
public:
    void IPrivateProcess_OnProcessProgress(const std::string&, const com::Variant&) override {}
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId, const com::Variant& result) override {
        Finished.emplace_back(invokeId, result.Type() == com::VarType::Boolean && result.AsBoolean());
    }
    std::vector<std::pair<std::string, bool>> Finished;
};

class RecordingDtmEvents : public fdt::IDtmEvents {
public:
    void IDtmEvents_OnUploadFinished(const std::string& tag, const std::string& id, bool ok) override {
        Log.push_back("upload " + tag + " " + id + " " + (ok ? "ok" : "failed"));
    }
    void IDtmEvents_OnDownloadFinished(const std::string& tag, const std::string& id, bool ok) override {
        Log.push_back("download " + tag + " " + id + " " + (ok ? "ok" : "failed"));
    }
    void IDtmEvents_OnFunctionChanged(const std::string& tag) override { Log.push_back("functions " + tag); }
    void IDtmEvents_OnPreparedToRelease(const std::string& tag) override { Log.push_back("release " + tag); }
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string& tag) override {
        Log.push_back("release communication " + tag);
    }
    void IDtmEvents_OnParameterChanged(const std::string& tag, const std::string& path) override {
        Log.push_back("parameters " + tag + " " + path);
    }
    void IDtmEvents_PrintRequest(const std::string& tag, const std::string& call) override {
        Log.push_back("print " + tag + " " + call);
    }
    void IDtmEvents_FunctionFinished(const std::string& id, bool ok) override {
        Log.push_back("finished " + id + " " + (ok ? "ok" : "failed"));
    }
    std::vector<std::string> Log;
};

// A context with the loop, the channel, the model and the identity elements (slot 1, indexes 10, 11).
struct OnlineFixtureBase {
    OnlineFixtureBase() : channel(std::make_shared<ScriptedChannel>(loop)) {
        context->Loop(&loop);
        context->Parameters().DataModel(model);
        manId = Add("PHYS/DEVICE_MAN_ID", 1, 10, 2);
        devId = Add("PHYS/DEVICE_ID", 1, 11, 4);
        devId->TextValue = true;
        channel->Memory[{1, 10}] = {0x00, 0x1A};
        channel->Memory[{1, 11}] = {'T', '3', 'P', 'A'};
        context->CommManager().Communication(channel);
    }

    std::shared_ptr<OnlineElement> Add(const std::string& name, uint8_t slot, uint8_t index,
                                       int32_t length = 1) {
        auto e = std::make_shared<OnlineElement>(name, slot, index, length);
        context->Parameters().Add(e);
        return e;
    }

    loop::ManualLoop loop;
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<OnlineModel> model = std::make_shared<OnlineModel>();
    std::shared_ptr<ScriptedChannel> channel;
    std::shared_ptr<RecordingProcess> sink = std::make_shared<RecordingProcess>();
    std::shared_ptr<OnlineElement> manId, devId;
};

} // namespace platform::runtime::testing
