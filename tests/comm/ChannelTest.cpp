// The frame's DPV1 channel: request documents in, response documents out through the ManualLoop, timeouts,
// aborts and the bus timing on the virtual clock.
#include "apps/frame/core/DPV1Channel.h"

#include <gtest/gtest.h>

#include "platform/loop/ManualLoop.h"

namespace {

namespace fdt = platform::fdt;
using frame::BusTiming;

struct Received {
    std::string kind; // "connect", "transaction", "disconnect", "abort"
    std::string invokeId;
    std::string document;
    int64_t timeMs;
};

class RecordingSink : public fdt::IFdtCommunicationEvents {
public:
    explicit RecordingSink(platform::loop::ManualLoop& loop) : m_Loop(loop) {}
    void IFdtCommunicationEvents_OnConnectResponse(const std::string& id, const std::string& doc) override {
        received.push_back({"connect", id, doc, m_Loop.Now()});
    }
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string& id,
                                                       const std::string& doc) override {
        received.push_back({"transaction", id, doc, m_Loop.Now()});
    }
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& id,
                                                      const std::string& doc) override {
        received.push_back({"disconnect", id, doc, m_Loop.Now()});
    }
    void IFdtCommunicationEvents_OnAbort(const std::string& doc) override {
        received.push_back({"abort", "", doc, m_Loop.Now()});
    }
    std::vector<Received> received;

private:
    platform::loop::ManualLoop& m_Loop;
};

constexpr uint8_t Address = 12;

class ChannelTest : public testing::Test {
protected:
    ChannelTest() {
        device = std::make_shared<devsim::SimulatedDevice>(
            devsim::DeviceImage::Load(DTM_SOURCE_DIR "/resources/devsim/Tarvo3PA.image.xml"), Address,
            [this] { return loop.Now(); });
        segment->Attach(device);
    }

    fdt::Response Last() {
        EXPECT_FALSE(sink->received.empty());
        auto parsed = fdt::ParseResponse(sink->received.back().document);
        EXPECT_TRUE(parsed.has_value()) << sink->received.back().document;
        return parsed.value_or(fdt::Response{});
    }

    // Connects and answers the communicationReference.
    std::string Connect(uint8_t address = Address) {
        EXPECT_TRUE(channel.IFdtCommunication_ConnectRequest(
            sink, "c1", fdt::ProfibusDPV1ProtocolId, fdt::BuildDocument(fdt::ConnectRequest{0, address})));
        loop.RunUntilIdle();
        auto response = Last();
        EXPECT_TRUE(std::holds_alternative<fdt::ConnectResponse>(response));
        return std::holds_alternative<fdt::ConnectResponse>(response)
                   ? std::get<fdt::ConnectResponse>(response).CommunicationReference
                   : std::string{};
    }

    bool Read(const std::string& reference, uint8_t slot, uint8_t index, uint8_t length = 240) {
        return channel.IFdtCommunication_TransactionRequest(
            "r", fdt::BuildDocument(fdt::ReadRequest{reference, slot, index, length}));
    }

    platform::loop::ManualLoop loop;
    std::shared_ptr<frame::BusSegment> segment = std::make_shared<frame::BusSegment>();
    std::shared_ptr<devsim::SimulatedDevice> device;
    frame::DPV1Channel channel{loop, segment};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(loop);
};

TEST_F(ChannelTest, ConnectReadWriteDisconnectThroughTheLoop) {
    ASSERT_TRUE(channel.IFdtCommunication_ConnectRequest(
        sink, "c1", fdt::ProfibusDPV1ProtocolId, fdt::BuildDocument(fdt::ConnectRequest{0, Address})));
    EXPECT_TRUE(sink->received.empty()) << "never inside the request call";
    EXPECT_EQ(device->ConnectionCount(), 0u) << "the device sees the request on a later turn";
    loop.RunUntilIdle();
    ASSERT_EQ(sink->received.size(), 1u);
    EXPECT_EQ(sink->received[0].invokeId, "c1");
    auto connect = std::get<fdt::ConnectResponse>(Last());
    EXPECT_EQ(connect.BusAddress, Address);
    EXPECT_EQ(connect.MaxLenDataUnit, 240);
    EXPECT_TRUE(connect.ErrorCode.empty());
    std::string reference = connect.CommunicationReference;

    ASSERT_TRUE(Read(reference, 0, 26));
    EXPECT_EQ(sink->received.size(), 1u);
    loop.RunUntilIdle();
    auto read = std::get<fdt::ReadResponse>(Last());
    EXPECT_EQ(read.CommunicationReference, reference);
    EXPECT_EQ(read.Slot, 0);
    EXPECT_EQ(read.Index, 26);
    EXPECT_EQ(read.Data, (std::vector<uint8_t>{0x01, 0xD3}));
    EXPECT_TRUE(read.ErrorCode.empty());

    std::vector<uint8_t> tag(32, 'T');
    ASSERT_TRUE(channel.IFdtCommunication_TransactionRequest(
        "w", fdt::BuildDocument(fdt::WriteRequest{reference, 0, 18, tag})));
    loop.RunUntilIdle();
    EXPECT_EQ(sink->received.back().invokeId, "w");
    EXPECT_TRUE(std::get<fdt::WriteResponse>(Last()).ErrorCode.empty());
    EXPECT_EQ(device->Memory("PHYS/TAG_DESC"), tag);

    ASSERT_TRUE(channel.IFdtCommunication_DisconnectRequest(
        "d", fdt::BuildDocument(fdt::DisconnectRequest{reference})));
    loop.RunUntilIdle();
    EXPECT_EQ(sink->received.back().kind, "disconnect");
    EXPECT_EQ(std::get<fdt::DisconnectResponse>(Last()).CommunicationReference, reference);
    EXPECT_EQ(device->ConnectionCount(), 0u);
    EXPECT_EQ(channel.OpenConnections(), 0u);
}

TEST_F(ChannelTest, DeviceErrorIsANormalResponseWithItsErrorBytes) {
    auto reference = Connect();
    ASSERT_TRUE(Read(reference, 0, 42)); // no parameter there
    loop.RunUntilIdle();
    auto read = std::get<fdt::ReadResponse>(Last());
    EXPECT_EQ(read.ErrorCode, (std::vector<uint8_t>{0x80, 0xB0, 0x00}));
    EXPECT_TRUE(read.Data.empty());
    ASSERT_TRUE(channel.IFdtCommunication_TransactionRequest(
        "w", fdt::BuildDocument(fdt::WriteRequest{reference, 0, 26, {0, 1}})));
    loop.RunUntilIdle();
    EXPECT_EQ(std::get<fdt::WriteResponse>(Last()).ErrorCode, (std::vector<uint8_t>{0x80, 0xB6, 0x00}));
}

TEST_F(ChannelTest, NoDeviceAtTheAddressTimesOut) {
    ASSERT_TRUE(channel.IFdtCommunication_ConnectRequest(sink, "c1", fdt::ProfibusDPV1ProtocolId,
                                                         fdt::BuildDocument(fdt::ConnectRequest{0, 33})));
    loop.Advance(channel.Master().ResponseTimeoutMs() - 1);
    EXPECT_TRUE(sink->received.empty());
    loop.Advance(1);
    ASSERT_EQ(sink->received.size(), 1u);
    EXPECT_EQ(sink->received[0].kind, "connect");
    auto error = std::get<fdt::CommunicationError>(Last());
    EXPECT_EQ(error.Error, fdt::ceNoDevice);
}

TEST_F(ChannelTest, SilentDeviceTimesOutThenTheConnectionEnds) {
    auto reference = Connect();
    device->Faults().noAnswers = 1;
    ASSERT_TRUE(Read(reference, 0, 26));
    loop.Advance(channel.Master().ResponseTimeoutMs());
    ASSERT_GE(sink->received.size(), 3u);
    EXPECT_EQ(sink->received[1].kind, "transaction");
    EXPECT_EQ(std::get<fdt::CommunicationError>(*fdt::ParseResponse(sink->received[1].document)).Error,
              fdt::ceTimeout);
    EXPECT_EQ(sink->received[2].kind, "abort");
    EXPECT_EQ(std::get<fdt::Abort>(*fdt::ParseResponse(sink->received[2].document)).CommunicationReference,
              reference);
    // The DTM connects again and goes on.
    auto again = Connect();
    EXPECT_NE(again, reference);
    ASSERT_TRUE(Read(again, 0, 26));
    loop.RunUntilIdle();
    EXPECT_TRUE(std::holds_alternative<fdt::ReadResponse>(Last()));
}

TEST_F(ChannelTest, DroppedConnectionTimesOut) {
    auto reference = Connect();
    device->DropConnections();
    ASSERT_TRUE(Read(reference, 0, 26));
    loop.Advance(channel.Master().ResponseTimeoutMs());
    EXPECT_EQ(std::get<fdt::CommunicationError>(*fdt::ParseResponse(sink->received[1].document)).Error,
              fdt::ceTimeout);
    EXPECT_EQ(sink->received.back().kind, "abort");
}

TEST_F(ChannelTest, DeviceAbortEndsTheConnectionWithoutAResponse) {
    auto reference = Connect();
    device->Faults().abortNext = true;
    ASSERT_TRUE(Read(reference, 0, 26));
    loop.RunUntilIdle();
    ASSERT_EQ(sink->received.size(), 2u);
    EXPECT_EQ(sink->received[1].kind, "abort");
    // A later request on the ended connection is answered, not refused.
    ASSERT_TRUE(Read(reference, 0, 26));
    loop.RunUntilIdle();
    EXPECT_EQ(std::get<fdt::CommunicationError>(Last()).Error, fdt::ceUnknownReference);
}

TEST_F(ChannelTest, AbortRequestIsConfirmedOnTheNextTurn) {
    auto reference = Connect();
    ASSERT_TRUE(Read(reference, 0, 26));
    ASSERT_TRUE(channel.IFdtCommunication_AbortRequest(reference));
    EXPECT_EQ(sink->received.size(), 1u);
    loop.RunUntilIdle();
    ASSERT_EQ(sink->received.size(), 2u) << "the outstanding read gets no response";
    EXPECT_EQ(sink->received[1].kind, "abort");
    EXPECT_EQ(device->ConnectionCount(), 0u);
    EXPECT_FALSE(channel.IFdtCommunication_AbortRequest(reference));
}

TEST_F(ChannelTest, RefusedRequests) {
    auto reference = Connect();
    EXPECT_FALSE(channel.IFdtCommunication_ConnectRequest(nullptr, "c", fdt::ProfibusDPV1ProtocolId,
                                                          fdt::BuildDocument(fdt::ConnectRequest{})));
    EXPECT_FALSE(channel.IFdtCommunication_ConnectRequest(sink, "c", "00000000-0000-0000-0000-000000000000",
                                                          fdt::BuildDocument(fdt::ConnectRequest{})));
    EXPECT_FALSE(channel.IFdtCommunication_ConnectRequest(sink, "c", fdt::ProfibusDPV1ProtocolId, "<FDT/>"));
    EXPECT_FALSE(channel.IFdtCommunication_TransactionRequest("r", "not xml"));
    EXPECT_FALSE(
        channel.IFdtCommunication_TransactionRequest("r", fdt::BuildDocument(fdt::ConnectRequest{})));
    EXPECT_FALSE(Read("{00000000-0000-0000-0000-000000000001}", 0, 26)) << "a reference never issued";
    EXPECT_FALSE(
        channel.IFdtCommunication_DisconnectRequest("d", fdt::BuildDocument(fdt::ReadRequest{reference})));
    EXPECT_FALSE(channel.IFdtCommunication_AbortRequest("nothing"));
    loop.RunUntilIdle();
    EXPECT_EQ(sink->received.size(), 1u) << "a refused request gets no response";
    // The protocol id is also taken in braces and in lower case.
    EXPECT_TRUE(
        channel.IFdtCommunication_ConnectRequest(sink, "c", "{036d1498-387b-11d4-86e1-00e0987270b9}",
                                                 fdt::BuildDocument(fdt::ConnectRequest{0, Address})));
}

TEST_F(ChannelTest, TransfersBeyondTheConnectionsDataUnitAreInvalidRequests) {
    device->SetMaxLenDataUnit(32);
    auto reference = Connect();
    EXPECT_EQ(std::get<fdt::ConnectResponse>(Last()).MaxLenDataUnit, 32);
    ASSERT_TRUE(Read(reference, 0, 26, 33));
    loop.RunUntilIdle();
    EXPECT_EQ(std::get<fdt::CommunicationError>(Last()).Error, fdt::ceInvalidRequest);
    ASSERT_TRUE(channel.IFdtCommunication_TransactionRequest(
        "w", fdt::BuildDocument(fdt::WriteRequest{reference, 0, 18, std::vector<uint8_t>(33, ' ')})));
    loop.RunUntilIdle();
    EXPECT_EQ(std::get<fdt::CommunicationError>(Last()).Error, fdt::ceInvalidRequest);
    EXPECT_EQ(device->RequestCount(), 1) << "only the initiate reached the device";
    ASSERT_TRUE(Read(reference, 0, 18, 32));
    loop.RunUntilIdle();
    EXPECT_EQ(std::get<fdt::ReadResponse>(Last()).Data.size(), 32u);
}

TEST_F(ChannelTest, ASinkThatIsGoneIsNotCalled) {
    auto reference = Connect();
    ASSERT_TRUE(Read(reference, 0, 26));
    sink.reset();
    EXPECT_NO_THROW(loop.RunUntilIdle());
    EXPECT_EQ(device->ReadCount({0, 26}), 1);
}

TEST_F(ChannelTest, AddressResetMovesTheDeviceAwayFromTheConnection) {
    auto reference = Connect();
    ASSERT_TRUE(channel.IFdtCommunication_TransactionRequest(
        "w", fdt::BuildDocument(fdt::WriteRequest{reference, 0, 35, {0x0A, 0x98}}))); // 2712
    loop.RunUntilIdle();
    EXPECT_TRUE(std::get<fdt::WriteResponse>(Last()).ErrorCode.empty());
    ASSERT_TRUE(Read(reference, 0, 26));
    loop.Advance(channel.Master().ResponseTimeoutMs());
    EXPECT_EQ(std::get<fdt::CommunicationError>(*fdt::ParseResponse(sink->received[2].document)).Error,
              fdt::ceNoDevice);
    auto moved = Connect(devsim::DefaultBusAddress);
    EXPECT_FALSE(moved.empty());
}

TEST_F(ChannelTest, ServicesRunOneAtATimeInOrder) {
    auto first = Connect();
    auto otherSink = std::make_shared<RecordingSink>(loop);
    ASSERT_TRUE(channel.IFdtCommunication_ConnectRequest(
        otherSink, "c2", fdt::ProfibusDPV1ProtocolId, fdt::BuildDocument(fdt::ConnectRequest{0, Address})));
    ASSERT_TRUE(Read(first, 0, 26));
    loop.RunUntilIdle();
    ASSERT_EQ(otherSink->received.size(), 1u);
    EXPECT_EQ(device->RequestLog().at(1).function, devsim::dpv1fnInitiate);
    EXPECT_EQ(device->RequestLog().at(2).function, devsim::dpv1fnRead);
}

TEST(BusTimingTest, PaFiguresOfOneService) {
    auto pa = BusTiming::ProfibusPa();
    // One byte is 8 bits at 31.25 kbit/s: 256 us; a telegram adds 11 bytes of frame.
    EXPECT_EQ(pa.TelegramUs(0), 11 * 256);
    EXPECT_EQ(pa.TelegramUs(4), 15 * 256);
    // Read request (4 bytes) and answer with a 20-byte record (24 bytes): 3.84 + 8.96 ms on the wire, one
    // poll cycle 5.632 ms, coupler and device 25 ms.
    EXPECT_EQ(pa.ServiceUs(4, 24), 3840 + 8960 + 5632 + 25000);
    EXPECT_GE(pa.ServiceUs(4, 24), 40000);
    EXPECT_LE(pa.ServiceUs(4, 24), 60000);
    EXPECT_EQ(pa.WireMinimumUs(4, 24), 28 * 256);
    EXPECT_EQ(BusTiming::None().ServiceUs(4, 24), 0);
}

class ChannelTimingTest : public ChannelTest {
protected:
    ChannelTimingTest() { channel.Master().SetTiming(BusTiming::ProfibusPa()); }
};

TEST_F(ChannelTimingTest, AnswersArriveAfterTheModelledTimeOnTheVirtualClock) {
    auto pa = BusTiming::ProfibusPa();
    ASSERT_TRUE(channel.IFdtCommunication_ConnectRequest(
        sink, "c1", fdt::ProfibusDPV1ProtocolId, fdt::BuildDocument(fdt::ConnectRequest{0, Address})));
    loop.RunUntilIdle();
    EXPECT_TRUE(sink->received.empty()) << "without time passing nothing arrives";
    loop.Advance(1000);
    ASSERT_EQ(sink->received.size(), 1u);
    // Initiate request 16 bytes, answer 12 bytes.
    EXPECT_EQ(sink->received[0].timeMs, pa.ServiceUs(16, 12) / 1000);
    auto reference = std::get<fdt::ConnectResponse>(Last()).CommunicationReference;

    channel.Master().ResetStatistics();
    int64_t start = loop.Now();
    ASSERT_TRUE(Read(reference, 1, 46)); // a 16-byte alarm record
    ASSERT_TRUE(Read(reference, 0, 26)); // 2 bytes, queued behind it
    loop.Advance(1000);
    ASSERT_EQ(sink->received.size(), 3u);
    int64_t firstUs = pa.ServiceUs(4, 20);
    int64_t secondUs = pa.ServiceUs(4, 6);
    EXPECT_EQ(sink->received[1].timeMs - start, firstUs / 1000);
    EXPECT_EQ(sink->received[2].timeMs - start, (firstUs + secondUs) / 1000);
    const auto& figures = channel.Master().Statistics();
    EXPECT_EQ(figures.services, 2);
    EXPECT_EQ(figures.requestBytes, 8);
    EXPECT_EQ(figures.responseBytes, 26);
    EXPECT_EQ(figures.serviceUs, firstUs + secondUs);
    EXPECT_EQ(figures.wireMinimumUs, 34 * 256);
}

} // namespace
