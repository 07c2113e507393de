// Feeds arbitrary input to the simulated device's request handling: telegram sequences straight to the
// device, or, when the input starts with '<', a request document through the frame's channel. Nothing may
// crash, and every answer the device gives must decode.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/DPV1Channel.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/loop/ManualLoop.h"
#include "platform/os/Paths.h"

namespace {

// The fuzz binaries sit in <build>/fuzz, the installation content in <build>/install.
const devsim::DeviceImage& Image() {
    static const devsim::DeviceImage image = [] {
        std::string path = devsim::DeviceImage::DefaultPath();
        if (!std::filesystem::exists(path)) {
            path = platform::os::JoinPath(platform::os::ExecutableFolder(),
                                          "../install/devsim/Tarvo3PA.image.xml");
        }
        return devsim::DeviceImage::Load(path);
    }();
    return image;
}

class NullSink : public platform::fdt::IFdtCommunicationEvents {
public:
    void IFdtCommunicationEvents_OnConnectResponse(const std::string&, const std::string& doc) override {
        Check(doc);
    }
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string&, const std::string& doc) override {
        Check(doc);
    }
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string&, const std::string& doc) override {
        Check(doc);
    }
    void IFdtCommunicationEvents_OnAbort(const std::string& doc) override { Check(doc); }
    std::string reference;

private:
    void Check(const std::string& doc) {
        auto parsed = platform::fdt::ParseResponse(doc);
        if (!parsed) {
            __builtin_trap(); // the channel answered with a document that does not parse
        }
        if (auto* connect = std::get_if<platform::fdt::ConnectResponse>(&*parsed)) {
            reference = connect->CommunicationReference;
        }
    }
};

// The document goes in as it is and once more with the reference of an open connection put in place of
// the text "REF", so that reads and writes reach the device.
void FuzzDocument(std::string_view text) {
    platform::loop::ManualLoop loop;
    auto segment = std::make_shared<frame::BusSegment>();
    segment->Attach(std::make_shared<devsim::SimulatedDevice>(Image(), 126, [&loop] { return loop.Now(); }));
    frame::DPV1Channel channel(loop, segment);
    auto sink = std::make_shared<NullSink>();
    channel.IFdtCommunication_ConnectRequest(sink, "c", platform::fdt::ProfibusDPV1ProtocolId,
                                             platform::fdt::BuildDocument(platform::fdt::ConnectRequest{}));
    loop.RunUntilIdle();
    std::string document(text);
    for (std::size_t at = document.find("REF"); at != std::string::npos; at = document.find("REF", at)) {
        document.replace(at, 3, sink->reference);
        at += sink->reference.size();
    }
    channel.IFdtCommunication_ConnectRequest(sink, "c2", platform::fdt::ProfibusDPV1ProtocolId, document);
    channel.IFdtCommunication_TransactionRequest("t", document);
    channel.IFdtCommunication_DisconnectRequest("d", document);
    loop.Advance(channel.Master().ResponseTimeoutMs() * 4);
}

} // namespace

// Telegram input: a sequence of [time step in 100 ms][length][telegram bytes]; every telegram goes to
// connection 1, which is initiated first so that reads and writes reach the memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == '<') {
        FuzzDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    int64_t now = 0;
    devsim::SimulatedDevice device(Image(), 126, [&now] { return now; });
    device.Handle(1, devsim::Dpv1InitiateRequest{});
    std::span<const uint8_t> input(data, size);
    while (input.size() >= 2) {
        now += int64_t{input[0]} * 100;
        std::size_t length = std::min<std::size_t>(input[1], input.size() - 2);
        auto answer = device.HandlePdu(1, input.subspan(2, length));
        if (answer && !devsim::DecodeResponse(*answer).value) {
            __builtin_trap();
        }
        input = input.subspan(2 + length);
    }
    return 0;
}
