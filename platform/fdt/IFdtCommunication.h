// IFdtCommunication and IFdtCommunicationEvents: the frame's communication channel and the sink its answers
// go to.
#pragma once

#include <memory>
#include <string>

namespace platform::fdt {

// The FDT protocol identifier of PROFIBUS DPV1 (without braces), passed with every connect request.
inline constexpr const char* ProfibusDPV1ProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";

// Implemented by the DTM instance (the facade, or in tests a forwarder to the runtime's communication
// manager). The channel calls it from the event loop, never from inside one of its own request calls.
// invokeId is the id the request was sent with; response is a response document of
// CommunicationDocuments.h (ConnectResponse, ReadResponse, WriteResponse, DisconnectResponse) or, when
// the request failed without a device answer (timeout, no device at the address, connection lost),
// a document holding fdt:CommunicationError.
class IFdtCommunicationEvents {
public:
    virtual ~IFdtCommunicationEvents() = default;

    virtual void IFdtCommunicationEvents_OnConnectResponse(const std::string& invokeId,
                                                           const std::string& response) = 0;
    // The answer to a read or a write request.
    virtual void IFdtCommunicationEvents_OnTransactionResponse(const std::string& invokeId,
                                                               const std::string& response) = 0;
    virtual void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& invokeId,
                                                              const std::string& response) = 0;
    // The connection broke off (the device or the channel ended it, or an abort request was carried out):
    // every request still outstanding on it gets no response any more. abort is an Abort document
    // naming the connection's communicationReference.
    virtual void IFdtCommunicationEvents_OnAbort(const std::string& abort) = 0;
};

// The frame's channel to one PROFIBUS DPV1 segment, handed to the DTM with IDtm_SetCommunication.
// Every request call answers at once whether the request was accepted; a request that was accepted gets
// exactly one response later, through the event loop, to the events sink of its connection (or, for a
// connection that breaks off, an OnAbort instead). A refused request (false) gets no response.
// Requests carry the communicationReference that the connect response assigned; a request with an
// unknown reference is answered with fdt:CommunicationError, not refused.
class IFdtCommunication {
public:
    virtual ~IFdtCommunication() = default;

    // Opens a connection to the bus address of the ConnectRequest document. The channel keeps `events`
    // weakly for the life of the connection: every later response on that connection goes there, and a
    // sink that is gone is simply not called. False for a document that does not parse, an unknown
    // protocol id or a missing sink.
    virtual bool IFdtCommunication_ConnectRequest(const std::shared_ptr<IFdtCommunicationEvents>& events,
                                                  const std::string& invokeId, const std::string& protocolId,
                                                  const std::string& request) = 0;
    // A ReadRequest or WriteRequest document. False for a document that does not parse.
    virtual bool IFdtCommunication_TransactionRequest(const std::string& invokeId,
                                                      const std::string& request) = 0;
    // A DisconnectRequest document. False for a document that does not parse.
    virtual bool IFdtCommunication_DisconnectRequest(const std::string& invokeId,
                                                     const std::string& request) = 0;
    // Ends the connection with that reference at once; its outstanding requests get no response. The
    // channel confirms with OnAbort through the loop. False for an unknown reference.
    virtual bool IFdtCommunication_AbortRequest(const std::string& communicationReference) = 0;
};

} // namespace platform::fdt
