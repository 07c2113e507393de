// Benchmarks of a whole upload of the flowmeter data set against the simulated device: the runtime's and the
// model's own cost per DPV1 transaction without bus timing, and the modelled duration with PROFIBUS PA timing
// on the virtual clock against the bus-only minimum for the same bytes.
#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/BusSegment.h"
#include "apps/frame/core/DPV1Channel.h"
#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/clsDataModel.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/ManualLoop.h"
#include "platform/os/Paths.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/OnlineParameter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using platform::runtime::CommManager;

// The device image: DTM_INSTALL_DIR, else the build's install folder beside bench/, else the installation
// folder of the platform.
std::string ImagePath() {
    const std::string relative = "devsim/Tarvo3PA.image.xml";
    if (const char* folder = std::getenv("DTM_INSTALL_DIR"); folder && *folder) {
        return (std::filesystem::path(folder) / relative).string();
    }
    const auto besideBuild =
        std::filesystem::path(platform::os::ExecutableFolder()).parent_path() / "install" / relative;
    std::error_code ec;
    if (std::filesystem::is_regular_file(besideBuild, ec)) {
        return besideBuild.string();
    }
    return devsim::DeviceImage::DefaultPath();
}

// Stands where the facade will: hands the channel's responses to the communication manager.
class ForwardingSink : public platform::fdt::IFdtCommunicationEvents {
public:
    explicit ForwardingSink(CommManager& manager) : m_Manager(manager) {}
    void IFdtCommunicationEvents_OnConnectResponse(const std::string& id, const std::string& doc) override {
        m_Manager.OnConnectResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string& id,
                                                       const std::string& doc) override {
        m_Manager.OnTransactionResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& id,
                                                      const std::string& doc) override {
        m_Manager.OnDisconnectResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnAbort(const std::string& doc) override { m_Manager.OnAbort(doc); }

private:
    CommManager& m_Manager;
};

class UploadEvents : public platform::fdt::IDtmEvents {
public:
    void IDtmEvents_OnUploadFinished(const std::string&, const std::string&, bool ok) override {
        ++Finished;
        Success = ok;
    }
    void IDtmEvents_OnDownloadFinished(const std::string&, const std::string&, bool) override {}
    void IDtmEvents_OnFunctionChanged(const std::string&) override {}
    void IDtmEvents_OnPreparedToRelease(const std::string&) override {}
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string&) override {}
    void IDtmEvents_OnParameterChanged(const std::string&, const std::string&) override {}
    void IDtmEvents_PrintRequest(const std::string&, const std::string&) override {}
    void IDtmEvents_FunctionFinished(const std::string&, bool) override {}
    int Finished = 0;
    bool Success = false;
};

// One instance with the real model, online through the channel to the simulated device at address 126.
struct OnlineInstance {
    explicit OnlineInstance(frame::BusTiming timing) {
        context->Loop(&loop);
        model->BlockTables(blocks::tables::FlowmeterTables());
        context->Parameters().DataModel(model);
        context->Parameters().CreateModel();
        context->Parameters().InitNew();
        device = std::make_shared<devsim::SimulatedDevice>(
            devsim::DeviceImage::Load(ImagePath()), devsim::DefaultBusAddress, [this] { return loop.Now(); });
        segment->Attach(device);
        channel = std::make_shared<frame::DPV1Channel>(loop, segment, timing);
        sink = std::make_shared<ForwardingSink>(context->CommManager());
        context->CommManager().EventSink(sink);
        context->CommManager().Communication(channel);
        context->DTMEvents(events);
    }
    ~OnlineInstance() {
        context->CommManager().Communication(nullptr);
        loop.RunUntilIdle();
    }

    // One whole upload; the virtual clock moves in 1 ms steps while services are on their way.
    bool Upload(int n) {
        const int before = events->Finished;
        if (!context->OnlineParameter().UploadRequest("upload-" + std::to_string(n), "")) {
            return false;
        }
        loop.RunUntilIdle();
        while (events->Finished == before) {
            loop.Advance(1);
        }
        return events->Success;
    }

    platform::loop::ManualLoop loop;
    std::shared_ptr<platform::runtime::DTMContext> context =
        std::make_shared<platform::runtime::DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> model = std::make_shared<datamodel::clsDataModel>();
    std::shared_ptr<frame::BusSegment> segment = std::make_shared<frame::BusSegment>();
    std::shared_ptr<devsim::SimulatedDevice> device;
    std::shared_ptr<frame::DPV1Channel> channel;
    std::shared_ptr<ForwardingSink> sink;
    std::shared_ptr<UploadEvents> events = std::make_shared<UploadEvents>();
};

// The runtime's, the channel's, the device's and the model's own work: no bus time at all.
void BM_UploadNoTiming(benchmark::State& state) {
    OnlineInstance instance(frame::BusTiming::None());
    int n = 0;
    if (!instance.Upload(n++)) { // connects and reads the identity once, outside the measurement
        state.SkipWithError("the first upload failed");
        return;
    }
    instance.channel->Master().ResetStatistics();
    for (auto _ : state) {
        if (!instance.Upload(n++)) {
            state.SkipWithError("an upload failed");
            return;
        }
    }
    const auto& statistics = instance.channel->Master().Statistics();
    const double transactions =
        static_cast<double>(statistics.services) / static_cast<double>(state.iterations());
    state.counters["transactions"] = transactions;
    // Seconds per DPV1 transaction (shown inverted: the cost of one).
    state.counters["per_transaction"] = benchmark::Counter(
        static_cast<double>(statistics.services), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UploadNoTiming)->Unit(benchmark::kMillisecond);

// PROFIBUS PA through a DP/PA coupler on the virtual clock: the upload's modelled duration against the time
// the same DPV1 bytes alone would take at 31.25 kbit/s.
void BM_UploadPaTiming(benchmark::State& state) {
    OnlineInstance instance(frame::BusTiming::ProfibusPa());
    int n = 0;
    if (!instance.Upload(n++)) {
        state.SkipWithError("the first upload failed");
        return;
    }
    instance.channel->Master().ResetStatistics();
    int64_t virtualMs = 0;
    for (auto _ : state) {
        const int64_t start = instance.loop.Now();
        if (!instance.Upload(n++)) {
            state.SkipWithError("an upload failed");
            return;
        }
        virtualMs += instance.loop.Now() - start;
    }
    const auto& statistics = instance.channel->Master().Statistics();
    const double iterations = static_cast<double>(state.iterations());
    const double wireMinimumMs = static_cast<double>(statistics.wireMinimumUs) / 1000.0 / iterations;
    const double virtualTotalMs = static_cast<double>(virtualMs) / iterations;
    state.counters["transactions"] = static_cast<double>(statistics.services) / iterations;
    state.counters["bytes"] =
        static_cast<double>(statistics.requestBytes + statistics.responseBytes) / iterations;
    state.counters["virtual_total_ms"] = virtualTotalMs;
    state.counters["bus_service_ms"] = static_cast<double>(statistics.serviceUs) / 1000.0 / iterations;
    state.counters["wire_minimum_ms"] = wireMinimumMs;
    state.counters["total_over_minimum"] = wireMinimumMs > 0 ? virtualTotalMs / wireMinimumMs : 0.0;
}
BENCHMARK(BM_UploadPaTiming)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
