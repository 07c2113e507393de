// CommManager: the instance's communication manager: the frame's channel, the connection, and the DPV1
// transactions of the runtime's processes, one at a time.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::fdt {
class IFdtCommunication;
class IFdtCommunicationEvents;
} // namespace platform::fdt

namespace platform::runtime {

// Flag bits the runtime keeps on elements. 0x8: a request for the element is queued or on its way (every
// processed response clears it). 0xF0000: the request got no response; the code says why. The bits are
// cleared when the element's next request is queued.
constexpr int32_t sfRequestQueued = 0x8;
constexpr int32_t sfCommErrorBits = 0xF0000;
constexpr int32_t cecNoResponse = 0x10000; // the channel reported no answer, or the response timeout ran out
constexpr int32_t cecAborted = 0x20000; // the connection broke off (OnAbort), or was terminated or cancelled
constexpr int32_t cecNotConnected = 0x30000; // no connection could be made, or the identity was refused
constexpr int32_t cecRequestFailed =
    0x40000; // the request could not be built or sent, or its answer was unusable

// Results of OpenConnection and StartProcess (and so of TransGrp.OpenConnection and Start).
constexpr int32_t crOk = 0;             // connected; a started process is running
constexpr int32_t crNoChannel = 1;      // the frame gave no channel
constexpr int32_t crRefused = 2;        // the device's identity was refused after the last connection
constexpr int32_t crNoRequests = 3;     // nothing to run
constexpr int32_t crNotInitialised = 4; // a group used before Init or after Exit
constexpr int32_t crBusy = 5;           // the group's previous run has not finished
constexpr int32_t crPending = 6;        // started; its requests wait for the connection being made

class CommManager {
public:
    // One request the model queued (a read back after a write, for example).
    struct QueuedRequest {
        ElementPtr element;
        int32_t priority = 0;
        bool bRead = true;
        int32_t flags = 0;
    };

    // One element of a process, to be read or written.
    struct TransferItem {
        ElementPtr element;
        bool bWrite = false;
    };
    // Called once when a process ends (from the event loop, never inside the call that started it);
    // success is false when any of its elements failed, or it was cancelled.
    using FinishedHandler = std::function<void(bool success)>;

    enum class ConnectionState { Disconnected, Connecting, Validating, Connected, Disconnecting };

    explicit CommManager(runtime::DTMContext& context);
    CommManager(const CommManager&) = delete;
    CommManager& operator=(const CommManager&) = delete;
    ~CommManager();

    // Two settings the model sets at every build (1 and 2); stored only.
    int32_t OptionA() const { return m_OptionA; }
    void OptionA(int32_t value) { m_OptionA = value; }
    int32_t OptionB() const { return m_OptionB; }
    void OptionB(int32_t value) { m_OptionB = value; }

    // Asks that the transaction whose response is being taken be sent again.
    void RetryTransaction() { ++m_RetryRequests; }
    // How many retries were asked for and not yet taken; TakeRetryRequest answers whether one was
    // pending and consumes it.
    int32_t RetryRequests() const { return m_RetryRequests; }
    bool TakeRetryRequest();

    // Queues a further transaction for the element (the model passes (element, 0, true, 0) to read an
    // element back after writing it); while a response is taken the manager sends it right after the
    // current transaction, in the same process. A null element is ignored.
    void AddRequest(const ElementPtr& element, int32_t priority, bool bRead, int32_t flags);
    const std::vector<QueuedRequest>& QueuedRequests() const { return m_Queued; }
    std::vector<QueuedRequest> TakeQueuedRequests();

    // --- The online side ---

    // The frame's channel or nothing. Setting another channel (or nothing) ends the present connection
    // at once: every running process ends with cecAborted on its unfinished elements.
    std::shared_ptr<fdt::IFdtCommunication> Communication() const;
    void Communication(std::shared_ptr<fdt::IFdtCommunication> channel);
    // The sink handed to the channel at connect (the facade, which routes responses back here). Held
    // weakly; without one (or when it is gone) the manager hands the channel its own forwarder.
    void EventSink(std::weak_ptr<fdt::IFdtCommunicationEvents> sink);

    // A connection exists (or is being made or ended), or a process or a disconnect runs.
    bool IsActive() const;
    // Connected to a device whose identity was accepted.
    bool OnlineState() const;
    ConnectionState State() const;
    // A request was sent since the last Reset (whatever the channel): a release must reset the manager.
    bool NeedsReset() const;
    // Ends all communication as Terminate does and forgets the refused identity, the processed
    // elements and the used mark.
    void Reset();
    // Ends all communication at once: the connection is aborted, every process and disconnect ends
    // (notifications follow through the loop). Answers true.
    bool Terminate();
    // Starts an asynchronous disconnect that ends with sink's IPrivateProcess_OnProcessFinished(invokeId).
    // Processes still queued end with cecAborted; the request on its way is still taken. False without a
    // channel.
    bool Disconnect(const std::string& invokeId, const std::shared_ptr<IPrivateProcess>& sink);

    // crOk when a channel is set and the identity was not refused; starts connecting when not
    // connected (asynchronous: requests started meanwhile wait for the connection).
    int32_t OpenConnection();
    // Queues a process of reads and writes under invokeId: crOk (connected) or crPending (connecting)
    // when started, crNoChannel / crRefused otherwise (nothing started, handler never called). A record
    // member is transferred through its record node; a record's address is read or written once per
    // process. clearMask: flag bits cleared on an element when its response arrives. Elements that
    // cannot be addressed fail at once (cecRequestFailed) without stopping the others.
    int32_t StartProcess(const std::string& invokeId, const std::vector<TransferItem>& items,
                         int32_t clearMask, FinishedHandler finished);
    // Ends the process with that invoke id: its unsent requests are dropped, a request on its way is
    // still taken; the handler is called with false. False when no such process runs.
    bool CancelProcess(const std::string& invokeId);
    bool IsProcessRunning(const std::string& invokeId) const;

    // The elements processed under the invoke id: a transaction group's own list (see TransGrp), or the
    // requested elements of the last process started with that id; empty when unknown.
    std::vector<ElementPtr> GetProcessedElements(const std::string& invokeId) const;
    // How a transaction group answers GetProcessedElements for its id (held weakly).
    using ProcessedElementsSource = std::function<std::vector<ElementPtr>()>;
    void RegisterProcessedElements(const std::string& invokeId,
                                   std::weak_ptr<ProcessedElementsSource> source);

    // The connection's values (after a connect response).
    std::string CommunicationReference() const;
    // The largest data block of a read or write: the connection's maxLenDataUnit, at most 240.
    std::size_t MaxDataLength() const;

    // How long the manager waits for any response before it takes it as missing (ms on the loop's
    // clock); 0 waits for the channel alone. Default 30000.
    int32_t ResponseTimeout() const;
    void ResponseTimeout(int32_t ms);

    // Response entry points (the facade routes the frame's IFdtCommunicationEvents here). Responses
    // with another invoke id than the one awaited, and unreadable documents, are ignored or taken as a
    // failed request; they never throw.
    void OnConnectResponse(const std::string& invokeId, const std::string& response);
    void OnTransactionResponse(const std::string& invokeId, const std::string& response);
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response);
    // abort: the Abort document (or the bare communication reference); an abort of another connection
    // is ignored.
    void OnAbort(const std::string& abort);

    struct Online;

private:
    runtime::DTMContext& m_Context;
    int32_t m_OptionA = 0;
    int32_t m_OptionB = 0;
    int32_t m_RetryRequests = 0;
    std::vector<QueuedRequest> m_Queued;
    std::unique_ptr<Online> m_Online;
};

} // namespace platform::runtime
