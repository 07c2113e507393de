#include "apps/frame/core/DPV1Channel.h"

#include <algorithm>
#include <cctype>

#include "platform/com/Guid.h"

namespace frame {

namespace fdt = platform::fdt;
using Kind = ServiceResult::Kind;

struct DPV1Channel::Connection {
    enum class State { Connecting, Open, Closed };
    std::string reference;
    std::weak_ptr<Events> events;
    uint8_t api = 0;
    uint8_t busAddress = fdt::DefaultBusAddress;
    uint32_t id = 0;
    uint8_t maxLenDataUnit = static_cast<uint8_t>(fdt::MaxDPV1DataLength);
    State state = State::Connecting;
};

namespace {

bool IsDpv1Protocol(const std::string& protocolId) {
    std::string_view id = protocolId;
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}') {
        id = id.substr(1, id.size() - 2);
    }
    std::string_view expected = fdt::ProfibusDPV1ProtocolId;
    return std::equal(id.begin(), id.end(), expected.begin(), expected.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

std::vector<uint8_t> ErrorBytes(const devsim::Dpv1Error& error) {
    return {error.errorDecode, error.errorCode1, error.errorCode2};
}

} // namespace

DPV1Channel::DPV1Channel(platform::loop::EventLoop& loop, std::shared_ptr<BusSegment> segment,
                         BusTiming timing)
    : m_Loop(loop), m_Master(loop, std::move(segment), timing) {}

DPV1Channel::~DPV1Channel() {
    *m_Alive = false;
}

std::size_t DPV1Channel::OpenConnections() const {
    return static_cast<std::size_t>(
        std::count_if(m_Connections.begin(), m_Connections.end(),
                      [](const auto& entry) { return entry.second->state == Connection::State::Open; }));
}

std::shared_ptr<DPV1Channel::Connection> DPV1Channel::Find(const std::string& reference) const {
    auto found = m_Connections.find(reference);
    return found == m_Connections.end() ? nullptr : found->second;
}

void DPV1Channel::Deliver(const std::shared_ptr<Connection>& connection,
                          void (Events::*handler)(const std::string&, const std::string&),
                          const std::string& invokeId, const std::string& document) {
    if (auto events = connection->events.lock()) {
        (events.get()->*handler)(invokeId, document);
    }
}

std::string DPV1Channel::NoAnswerKind(const Connection& connection) const {
    return Segment()->DeviceAt(connection.busAddress) ? fdt::ceTimeout : fdt::ceNoDevice;
}

void DPV1Channel::AnswerLater(const std::shared_ptr<Connection>& connection, const std::string& invokeId,
                              fdt::CommunicationError error) {
    m_Loop.Post([this, alive = std::weak_ptr<bool>(m_Alive), connection, invokeId, error = std::move(error)] {
        if (!alive.expired()) {
            Deliver(connection, &Events::IFdtCommunicationEvents_OnTransactionResponse, invokeId,
                    fdt::BuildDocument(error));
        }
    });
}

void DPV1Channel::Close(const std::shared_ptr<Connection>& connection, bool tellSink) {
    bool wasOpen = connection->state != Connection::State::Closed;
    connection->state = Connection::State::Closed;
    if (wasOpen && tellSink) {
        m_Loop.Post([alive = std::weak_ptr<bool>(m_Alive), connection] {
            if (alive.expired()) {
                return;
            }
            if (auto events = connection->events.lock()) {
                events->IFdtCommunicationEvents_OnAbort(
                    fdt::BuildDocument(fdt::Abort{connection->reference}));
            }
        });
    }
}

bool DPV1Channel::IFdtCommunication_ConnectRequest(const std::shared_ptr<Events>& events,
                                                   const std::string& invokeId, const std::string& protocolId,
                                                   const std::string& request) {
    if (!events || !IsDpv1Protocol(protocolId)) {
        return false;
    }
    auto parsed = fdt::ParseRequest(request);
    if (!parsed || !std::holds_alternative<fdt::ConnectRequest>(*parsed)) {
        return false;
    }
    const auto& connect = std::get<fdt::ConnectRequest>(*parsed);
    auto connection = std::make_shared<Connection>();
    connection->reference = platform::com::NewGuidString(true);
    connection->events = events;
    connection->api = connect.Api;
    connection->busAddress = connect.BusAddress;
    connection->id = m_NextConnectionId++;
    m_Connections.emplace(connection->reference, connection);

    m_Master.Submit(
        connection->busAddress, connection->id, devsim::Dpv1InitiateRequest{},
        [this, connection, invokeId](const ServiceResult& result) {
            if (connection->state != Connection::State::Connecting) {
                return; // aborted meanwhile
            }
            std::string document;
            if (result.kind == Kind::Initiated) {
                connection->state = Connection::State::Open;
                connection->maxLenDataUnit =
                    std::min<uint8_t>(result.maxLenDataUnit, static_cast<uint8_t>(fdt::MaxDPV1DataLength));
                document = fdt::BuildDocument(fdt::ConnectResponse{connection->reference,
                                                                   connection->api,
                                                                   connection->busAddress,
                                                                   connection->maxLenDataUnit,
                                                                   {}});
            } else if (result.kind == Kind::Refused) {
                connection->state = Connection::State::Closed;
                document = fdt::BuildDocument(fdt::ConnectResponse{connection->reference, connection->api,
                                                                   connection->busAddress, 0,
                                                                   ErrorBytes(result.error)});
            } else {
                connection->state = Connection::State::Closed;
                std::string kind =
                    result.kind == Kind::Aborted ? fdt::ceConnectionLost : NoAnswerKind(*connection);
                document = fdt::BuildDocument(fdt::CommunicationError{
                    connection->reference,
                    kind,
                    "",
                    {},
                    "no connection to bus address " + std::to_string(connection->busAddress)});
            }
            Deliver(connection, &Events::IFdtCommunicationEvents_OnConnectResponse, invokeId, document);
        });
    return true;
}

bool DPV1Channel::IFdtCommunication_TransactionRequest(const std::string& invokeId,
                                                       const std::string& request) {
    auto parsed = fdt::ParseRequest(request);
    if (!parsed) {
        return false;
    }
    const fdt::ReadRequest* read = std::get_if<fdt::ReadRequest>(&*parsed);
    const fdt::WriteRequest* write = std::get_if<fdt::WriteRequest>(&*parsed);
    if (read == nullptr && write == nullptr) {
        return false;
    }
    const std::string& reference = read ? read->CommunicationReference : write->CommunicationReference;
    auto connection = Find(reference);
    if (!connection) {
        return false;
    }
    if (connection->state != Connection::State::Open) {
        AnswerLater(
            connection, invokeId,
            fdt::CommunicationError{reference, fdt::ceUnknownReference, "", {}, "the connection has ended"});
        return true;
    }
    std::size_t length = read ? read->Length : write->Data.size();
    if (length > connection->maxLenDataUnit) {
        AnswerLater(connection, invokeId,
                    fdt::CommunicationError{reference,
                                            fdt::ceInvalidRequest,
                                            "",
                                            {},
                                            "more than " + std::to_string(connection->maxLenDataUnit) +
                                                " bytes on this connection"});
        return true;
    }
    devsim::Dpv1Request service =
        read ? devsim::Dpv1Request{devsim::Dpv1ReadRequest{read->Slot, read->Index, read->Length}}
             : devsim::Dpv1Request{devsim::Dpv1WriteRequest{write->Slot, write->Index, write->Data}};
    m_Master.Submit(connection->busAddress, connection->id, std::move(service),
                    [this, connection, invokeId, request = *parsed](const ServiceResult& result) {
                        OnTransactionDone(connection, invokeId, request, result);
                    });
    return true;
}

void DPV1Channel::OnTransactionDone(const std::shared_ptr<Connection>& connection,
                                    const std::string& invokeId, const fdt::Request& request,
                                    const ServiceResult& result) {
    if (connection->state != Connection::State::Open) {
        return; // the connection ended while the service ran: no response any more
    }
    const auto& reference = connection->reference;
    const auto* read = std::get_if<fdt::ReadRequest>(&request);
    uint8_t slot = read ? read->Slot : std::get<fdt::WriteRequest>(request).Slot;
    uint8_t index = read ? read->Index : std::get<fdt::WriteRequest>(request).Index;
    std::string document;
    switch (result.kind) {
    case Kind::Read:
    case Kind::Written:
    case Kind::Refused: {
        std::vector<uint8_t> errorCode =
            result.kind == Kind::Refused ? ErrorBytes(result.error) : std::vector<uint8_t>{};
        document = read
                       ? fdt::BuildDocument(fdt::ReadResponse{reference, slot, index, result.data, errorCode})
                       : fdt::BuildDocument(fdt::WriteResponse{reference, slot, index, errorCode});
        break;
    }
    case Kind::Aborted:
        Close(connection, true);
        return;
    default: {
        // No usable answer: the request fails, and the master gives the connection up.
        std::string kind = NoAnswerKind(*connection);
        document = fdt::BuildDocument(fdt::CommunicationError{
            reference,
            kind,
            "",
            {},
            "no answer from bus address " + std::to_string(connection->busAddress) + " to slot " +
                std::to_string(slot) + ", index " + std::to_string(index)});
        Deliver(connection, &Events::IFdtCommunicationEvents_OnTransactionResponse, invokeId, document);
        m_Master.Submit(connection->busAddress, connection->id,
                        devsim::Dpv1Abort{.reason = devsim::dpv1abortTimeout}, {});
        Close(connection, true);
        return;
    }
    }
    Deliver(connection, &Events::IFdtCommunicationEvents_OnTransactionResponse, invokeId, document);
}

bool DPV1Channel::IFdtCommunication_DisconnectRequest(const std::string& invokeId,
                                                      const std::string& request) {
    auto parsed = fdt::ParseRequest(request);
    if (!parsed || !std::holds_alternative<fdt::DisconnectRequest>(*parsed)) {
        return false;
    }
    auto connection = Find(std::get<fdt::DisconnectRequest>(*parsed).CommunicationReference);
    if (!connection) {
        return false;
    }
    if (connection->state != Connection::State::Open) {
        m_Loop.Post([this, alive = std::weak_ptr<bool>(m_Alive), connection, invokeId] {
            if (!alive.expired()) {
                Deliver(
                    connection, &Events::IFdtCommunicationEvents_OnDisconnectResponse, invokeId,
                    fdt::BuildDocument(fdt::CommunicationError{
                        connection->reference, fdt::ceUnknownReference, "", {}, "the connection has ended"}));
            }
        });
        return true;
    }
    // DPV1 closes a class 2 connection with an abort telegram; the connection takes no request from now on.
    connection->state = Connection::State::Closed;
    m_Master.Submit(connection->busAddress, connection->id,
                    devsim::Dpv1Abort{.reason = devsim::dpv1abortUser},
                    [this, connection, invokeId](const ServiceResult&) {
                        Deliver(connection, &Events::IFdtCommunicationEvents_OnDisconnectResponse, invokeId,
                                fdt::BuildDocument(fdt::DisconnectResponse{
                                    connection->reference, connection->api, connection->busAddress, {}}));
                    });
    return true;
}

bool DPV1Channel::IFdtCommunication_AbortRequest(const std::string& communicationReference) {
    auto connection = Find(communicationReference);
    if (!connection || connection->state == Connection::State::Closed) {
        return false;
    }
    m_Master.Submit(connection->busAddress, connection->id,
                    devsim::Dpv1Abort{.reason = devsim::dpv1abortUser}, {});
    Close(connection, true);
    return true;
}

} // namespace frame
