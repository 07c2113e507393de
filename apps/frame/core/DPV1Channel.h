// DPV1Channel: the frame's PROFIBUS DPV1 communication channel: takes the DTM's request documents, carries
// the services to the devices of a bus segment and answers through the event loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "apps/frame/core/BusMaster.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/fdt/IFdtCommunication.h"

namespace frame {

// One channel serves any number of connections; all of them share one bus master, so services run one at a
// time in the order requested, as on a real segment.
//
// What reaches the sink of a connection:
// - a connect: ConnectResponse with a fresh communicationReference, or fdt:CommunicationError "noDevice" (no
//   device at the address) / "timeout" (it did not answer) / "connectionLost" (it aborted at once);
// - a read or write: ReadResponse / WriteResponse, with errorCode = the device's three DPV1 error bytes when
// it
//   refused; fdt:CommunicationError "invalidRequest" when the request exceeds the connection's
//   maxLenDataUnit, "unknownReference" when the connection has already ended;
// - no answer to a read or write (the device is gone, silent, or has lost the connection):
// fdt:CommunicationError
//   "timeout" (or "noDevice"), and then OnAbort, because the master's connection supervision gives the
//   connection up; the DTM connects again for its next transfer;
// - the device aborts instead of answering: OnAbort, and the request gets no response;
// - a disconnect: DisconnectResponse once the abort telegram that closes a DPV1 connection is out;
// - AbortRequest: OnAbort on the next turn; outstanding requests get no response.
// A request whose reference this channel never issued has no sink to answer: it is refused (false).
class DPV1Channel : public platform::fdt::IFdtCommunication {
public:
    DPV1Channel(platform::loop::EventLoop& loop, std::shared_ptr<BusSegment> segment, BusTiming timing = {});
    ~DPV1Channel() override;
    DPV1Channel(const DPV1Channel&) = delete;
    DPV1Channel& operator=(const DPV1Channel&) = delete;

    bool
    IFdtCommunication_ConnectRequest(const std::shared_ptr<platform::fdt::IFdtCommunicationEvents>& events,
                                     const std::string& invokeId, const std::string& protocolId,
                                     const std::string& request) override;
    bool IFdtCommunication_TransactionRequest(const std::string& invokeId,
                                              const std::string& request) override;
    bool IFdtCommunication_DisconnectRequest(const std::string& invokeId,
                                             const std::string& request) override;
    bool IFdtCommunication_AbortRequest(const std::string& communicationReference) override;

    // Bus timing, response timeout and the figures of the services carried.
    BusMaster& Master() { return m_Master; }
    const std::shared_ptr<BusSegment>& Segment() const { return m_Master.Segment(); }
    // Connections open now.
    std::size_t OpenConnections() const;

private:
    struct Connection;
    using Events = platform::fdt::IFdtCommunicationEvents;

    std::shared_ptr<Connection> Find(const std::string& reference) const;
    void Deliver(const std::shared_ptr<Connection>& connection,
                 void (Events::*handler)(const std::string&, const std::string&), const std::string& invokeId,
                 const std::string& document);
    // Posts the answer to a request that needs no bus service.
    void AnswerLater(const std::shared_ptr<Connection>& connection, const std::string& invokeId,
                     platform::fdt::CommunicationError error);
    void Close(const std::shared_ptr<Connection>& connection, bool tellSink);
    std::string NoAnswerKind(const Connection& connection) const;
    void OnTransactionDone(const std::shared_ptr<Connection>& connection, const std::string& invokeId,
                           const platform::fdt::Request& request, const ServiceResult& result);

    platform::loop::EventLoop& m_Loop;
    BusMaster m_Master;
    std::map<std::string, std::shared_ptr<Connection>> m_Connections;
    uint32_t m_NextConnectionId = 1;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace frame
