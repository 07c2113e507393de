// OnlineFixture: the real flowmeter model online against the simulated device through the frame's DPV1
// channel on a ManualLoop, with an independent decoder of the device image's bytes for the end-to-end tests.
#pragma once

#include "apps/devsim/SimulatedDevice.h"
#include "apps/frame/core/BusSegment.h"
#include "apps/frame/core/DPV1Channel.h"
#include "datamodel/DataElementTypes.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/Variant.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/ManualLoop.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/OnlineParameter.h"
#include "tests/blocks/tables/BuiltModelFixture.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace comm::testing {

using platform::com::Variant;
using Element = std::shared_ptr<datamodel::clsDataElement>;

// Stands where the facade will: hands every response of the channel to the communication manager.
class ForwardingSink : public platform::fdt::IFdtCommunicationEvents {
public:
    explicit ForwardingSink(platform::runtime::CommManager& manager) : m_Manager(manager) {}
    void IFdtCommunicationEvents_OnConnectResponse(const std::string& id, const std::string& doc) override {
        ++Responses;
        m_Manager.OnConnectResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string& id,
                                                       const std::string& doc) override {
        ++Responses;
        m_Manager.OnTransactionResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& id,
                                                      const std::string& doc) override {
        ++Responses;
        m_Manager.OnDisconnectResponse(id, doc);
    }
    void IFdtCommunicationEvents_OnAbort(const std::string& doc) override {
        ++Responses;
        m_Manager.OnAbort(doc);
    }
    int Responses = 0;

private:
    platform::runtime::CommManager& m_Manager;
};

// The frame's end-of-transfer events, with the virtual time they came at.
class FinishedEvents : public platform::fdt::IDtmEvents {
public:
    explicit FinishedEvents(platform::loop::ManualLoop& loop) : m_Loop(loop) {}
    struct Finished {
        std::string kind; // "upload", "download"
        std::string invokeId;
        bool success;
        int64_t timeMs;
    };
    void IDtmEvents_OnUploadFinished(const std::string&, const std::string& id, bool ok) override {
        Log.push_back({"upload", id, ok, m_Loop.Now()});
    }
    void IDtmEvents_OnDownloadFinished(const std::string&, const std::string& id, bool ok) override {
        Log.push_back({"download", id, ok, m_Loop.Now()});
    }
    void IDtmEvents_OnFunctionChanged(const std::string&) override {}
    void IDtmEvents_OnPreparedToRelease(const std::string&) override {}
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string&) override {}
    void IDtmEvents_OnParameterChanged(const std::string&, const std::string&) override {}
    void IDtmEvents_PrintRequest(const std::string&, const std::string&) override {}
    void IDtmEvents_FunctionFinished(const std::string&, bool) override {}
    std::vector<Finished> Log;

private:
    platform::loop::ManualLoop& m_Loop;
};

// A process sink that records each completion and whether it arrived while a Start call was running.
class ProcessSink : public platform::runtime::IPrivateProcess {
public:
    void IPrivateProcess_OnProcessProgress(const std::string&, const Variant&) override {}
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId, const Variant& result) override {
        Finished.push_back(
            {invokeId, result.Type() == platform::com::VarType::Boolean && result.AsBoolean(), InsideStart});
    }
    struct Completion {
        std::string invokeId;
        bool success;
        bool insideStart;
    };
    std::vector<Completion> Finished;
    bool InsideStart = false;
};

// What the model should decode from the device's bytes for one element, by the value-type coding of the
// DPV1 data (big-endian unless raw byte order, masked bytes shifted down, strings trimmed of trailing
// blanks and NULs, byte arrays reversed unless raw). nullopt: the element has no place in the bytes, or a
// type whose value this decoder does not predict (dates other than all-zero).
inline std::optional<Variant> ExpectedDeviceValue(const datamodel::clsDataElement& e,
                                                  const std::vector<uint8_t>& bytes) {
    using namespace datamodel;
    if (e.DataPosition < 0) {
        return std::nullopt;
    }
    const auto pos = static_cast<std::size_t>(e.DataPosition);
    auto at = [&](std::size_t i) -> uint32_t { return bytes.at(pos + i); };
    auto unsignedOf = [&](std::size_t n, bool raw) {
        uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= at(raw ? i : n - 1 - i) << (8 * i);
        }
        return v;
    };
    switch (e.ValueType) {
    case vtUnsigned8: {
        uint32_t b = at(0);
        uint32_t m = e.AccessMask;
        if (m != 255) {
            b &= m;
            while (m != 0 && (m & 1) == 0) {
                b >>= 1;
                m >>= 1;
            }
        }
        return Variant::Byte(static_cast<uint8_t>(b));
    }
    case vtBoolean:
        return Variant::Byte(static_cast<uint8_t>(at(0)));
    case vtUnsigned16:
        return Variant::Long(static_cast<int32_t>(unsignedOf(2, e.RawByteOrder)));
    case vtUnsigned24:
        return Variant::Long(static_cast<int32_t>(unsignedOf(3, e.RawByteOrder)));
    case vtInteger16:
        return Variant::Integer(static_cast<int16_t>(unsignedOf(2, e.RawByteOrder)));
    case vtInteger24: {
        const uint32_t v = unsignedOf(3, false);
        return Variant::Long((v & 0x800000) != 0 ? static_cast<int32_t>(v) - 0x1000000
                                                 : static_cast<int32_t>(v));
    }
    case vtInteger32:
        return Variant::Long(static_cast<int32_t>(unsignedOf(4, e.RawByteOrder)));
    case vtUnsigned32:
        return Variant::Double(static_cast<double>(unsignedOf(4, e.RawByteOrder)));
    case vtFloat:
        return Variant::Single(std::bit_cast<float>(unsignedOf(4, false)));
    case vtString: {
        if (e.bPackedCoding) {
            return std::nullopt;
        }
        std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + e.ValueTypeLength));
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        std::erase(text, '\0');
        return Variant::String(text);
    }
    case vtByteArray: {
        std::vector<uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(pos + e.ValueTypeLength));
        if (!e.RawByteOrder) {
            std::reverse(part.begin(), part.end());
        }
        return Variant::ByteArray(part);
    }
    case vtDate:
    case vtTimeOfDay:
        if (std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                        bytes.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                        [](uint8_t b) { return b == 0; })) {
            return Variant();
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The bytes an element occupies in its record (0 for a type without a place).
inline std::size_t ByteWidth(const datamodel::clsDataElement& e) {
    using namespace datamodel;
    switch (e.ValueType) {
    case vtUnsigned8:
    case vtBoolean:
        return 1;
    case vtUnsigned16:
    case vtInteger16:
        return 2;
    case vtUnsigned24:
    case vtInteger24:
        return 3;
    case vtInteger32:
    case vtUnsigned32:
    case vtFloat:
        return 4;
    case vtDate:
    case vtTimeOfDay:
        return 8;
    case vtString:
    case vtByteArray:
        return e.ValueTypeLength > 0 ? static_cast<std::size_t>(e.ValueTypeLength) : 0;
    default:
        return 0;
    }
}

// The real model (all block tables), its context on a ManualLoop, the channel to a bus segment with the
// simulated device at address 126, and the frame's events. The model is built in SetUp.
class OnlineModelTest : public blocks::tables::testing::BuiltModel {
protected:
    void SetUp() override {
        BuiltModel::SetUp();
        m_Context->Loop(&loop);
        Build();
        device = std::make_shared<devsim::SimulatedDevice>(
            devsim::DeviceImage::Load(DTM_SOURCE_DIR "/resources/devsim/Tarvo3PA.image.xml"),
            devsim::DefaultBusAddress, [this] { return loop.Now(); });
        segment->Attach(device);
        channel = std::make_shared<frame::DPV1Channel>(loop, segment);
        sink = std::make_shared<ForwardingSink>(Comm());
        Comm().EventSink(sink);
        Comm().Communication(channel);
        m_Context->DTMEvents(events);
    }
    void TearDown() override {
        // The channel's completions refer to the manager; end them before the context goes.
        Comm().Communication(nullptr);
        loop.RunUntilIdle();
        BuiltModel::TearDown();
    }

    platform::runtime::CommManager& Comm() { return m_Context->CommManager(); }
    platform::runtime::OnlineParameter& Online() { return m_Context->OnlineParameter(); }

    // Runs the loop, moving the virtual clock in steps while something is still waiting, until done()
    // holds; false when it still does not hold after maxMs of virtual time (a hang).
    bool RunUntil(const std::function<bool()>& done, int64_t maxMs = 120000, int64_t stepMs = 10) {
        loop.RunUntilIdle();
        const int64_t start = loop.Now();
        while (!done()) {
            if (loop.Now() - start >= maxMs) {
                return false;
            }
            loop.Advance(stepMs);
        }
        return true;
    }
    // Runs until the frame's events hold `count` entries.
    bool RunUntilFinished(std::size_t count = 1) {
        return RunUntil([&] { return events->Log.size() >= count; });
    }

    // The elements the frame's upload (download) selects.
    std::vector<Element> Selected(bool download) {
        std::vector<Element> selected;
        for (const auto& item : Params().Elements()) {
            auto e = std::dynamic_pointer_cast<datamodel::clsDataElement>(item);
            if (e && (download ? e->IPrivateDataElement_IsDownloadParam(*m_Context)
                               : e->IPrivateDataElement_IsUploadParam(*m_Context))) {
                selected.push_back(e);
            }
        }
        return selected;
    }
    // The element and, for a record node, its members.
    std::vector<Element> WithMembers(const Element& e) {
        if (e->Name.empty() || e->Name.back() != '/') {
            return {e};
        }
        std::vector<Element> all;
        for (const auto& item : Params().GetElements(e->Name)) {
            if (auto member = std::dynamic_pointer_cast<datamodel::clsDataElement>(item)) {
                all.push_back(member);
            }
        }
        return all;
    }

    // Uploads the whole data set and answers whether it was reported as a success.
    bool UploadAll(const std::string& invokeId = "upload-1") {
        const std::size_t before = events->Log.size();
        if (!Online().UploadRequest(invokeId, "")) {
            return false;
        }
        if (!RunUntilFinished(before + 1)) {
            return false;
        }
        return events->Log.back().success;
    }

    platform::loop::ManualLoop loop;
    std::shared_ptr<frame::BusSegment> segment = std::make_shared<frame::BusSegment>();
    std::shared_ptr<devsim::SimulatedDevice> device;
    std::shared_ptr<frame::DPV1Channel> channel;
    std::shared_ptr<ForwardingSink> sink;
    std::shared_ptr<FinishedEvents> events = std::make_shared<FinishedEvents>(loop);
};

} // namespace comm::testing
