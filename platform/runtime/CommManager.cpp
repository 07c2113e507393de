#include "platform/runtime/CommManager.h"

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "platform/fdt/CommunicationDocuments.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/loop/EventLoop.h"
#include "platform/runtime/CommunicationObject.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/TransactionRequest.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace platform::runtime {

namespace {

// A model that asks again and again for a retry must not keep the bus busy for ever; the model itself
// stops after six busy answers.
constexpr int32_t MaxRetriesPerTransaction = 16;
constexpr int32_t FailedTransactionBits = 0xFF0000;

std::string Key(const std::string& invokeId) {
    std::string key = invokeId;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

bool IsRecordNode(const ElementPtr& element) {
    const std::string name = element->IPrivateDataElement_Name();
    return !name.empty() && name.back() == '/';
}

} // namespace

enum class Awaiting { Nothing, Connect, Transaction, Disconnect };

// Forwards the channel's answers to the manager while it lives (the channel holds it weakly).
class Forwarder : public fdt::IFdtCommunicationEvents {
public:
    explicit Forwarder(CommManager& manager) : m_Manager(manager) {}
    void IFdtCommunicationEvents_OnConnectResponse(const std::string& id, const std::string& r) override {
        m_Manager.OnConnectResponse(id, r);
    }
    void IFdtCommunicationEvents_OnTransactionResponse(const std::string& id, const std::string& r) override {
        m_Manager.OnTransactionResponse(id, r);
    }
    void IFdtCommunicationEvents_OnDisconnectResponse(const std::string& id, const std::string& r) override {
        m_Manager.OnDisconnectResponse(id, r);
    }
    void IFdtCommunicationEvents_OnAbort(const std::string& abort) override { m_Manager.OnAbort(abort); }

private:
    CommManager& m_Manager;
};

struct CommManager::Online {
    // One DPV1 read or write of a process.
    struct Transaction {
        ElementPtr element;             // the element the request was built for (the record node of a record)
        std::vector<ElementPtr> extras; // further elements of the process on the same read address
        bool bWrite = false;
        TransactionRequest request;
        int32_t retries = 0;
    };

    struct Process {
        std::string invokeId;
        std::deque<Transaction> pending;  // not yet sent
        std::vector<ElementPtr> elements; // as requested, for GetProcessedElements
        int32_t clearMask = 0;
        FinishedHandler finished;
        bool failed = false;
        bool internal = false;  // the identity read after connecting: finished synchronously
        bool cancelled = false; // no retries or read-backs any more
    };

    Online(CommManager& manager, DTMContext& context)
        : Manager(manager), Context(context), Sink(std::make_shared<Forwarder>(manager)) {}

    CommManager& Manager;
    DTMContext& Context;
    // Tasks posted to the loop check it, so a manager destroyed meanwhile is never touched.
    std::shared_ptr<int> Token = std::make_shared<int>(0);
    std::shared_ptr<fdt::IFdtCommunication> Channel;
    std::weak_ptr<fdt::IFdtCommunicationEvents> ExternalSink;
    std::shared_ptr<Forwarder> Sink;

    ConnectionState State = ConnectionState::Disconnected;
    std::string Reference;
    std::size_t MaxLen = fdt::MaxDPV1DataLength;
    bool Refused = false;
    bool Used = false;
    int32_t Timeout = 30000;

    std::deque<std::shared_ptr<Process>> Queue; // the front process is the one being sent
    Awaiting Await = Awaiting::Nothing;
    std::string AwaitId;
    std::shared_ptr<Process> AwaitProcess; // the process of the transaction on its way
    Transaction AwaitTransaction;
    std::shared_ptr<loop::Timer> Timer;

    bool DisconnectRequested = false;
    struct Waiter {
        std::string invokeId;
        std::weak_ptr<IPrivateProcess> sink;
    };
    std::vector<Waiter> DisconnectWaiters;

    std::map<std::string, std::vector<ElementPtr>> Processed;
    std::map<std::string, std::weak_ptr<ProcessedElementsSource>> Sources;

    // --- helpers ---
    loop::EventLoop& Loop() { return Context.Loop(); }

    void Post(std::function<void()> task) {
        std::weak_ptr<int> alive = Token;
        Loop().Post([alive, task = std::move(task)] {
            if (alive.lock()) {
                task();
            }
        });
    }

    std::vector<ElementPtr> Targets(const Transaction& tx) const {
        std::vector<ElementPtr> targets;
        if (IsRecordNode(tx.element)) {
            targets = Context.Parameters().GetElements(tx.element->IPrivateDataElement_Name());
            if (std::find(targets.begin(), targets.end(), tx.element) == targets.end()) {
                targets.insert(targets.begin(), tx.element);
            }
        } else {
            targets.push_back(tx.element);
        }
        targets.insert(targets.end(), tx.extras.begin(), tx.extras.end());
        return targets;
    }

    static void SetFlags(const ElementPtr& e, int32_t clear, int32_t set) {
        e->IPrivateDataElement_StatusFlags((e->IPrivateDataElement_StatusFlags() & ~clear) | set);
    }

    void MarkQueued(const Transaction& tx) {
        for (const ElementPtr& e : Targets(tx)) {
            SetFlags(e, sfCommErrorBits, sfRequestQueued);
        }
    }

    // The transaction never got (or will never get) its response.
    void FailTransaction(const Transaction& tx, int32_t code) {
        for (const ElementPtr& e : Targets(tx)) {
            SetFlags(e, sfCommErrorBits | sfRequestQueued, code);
            NotifyViews(e);
        }
    }

    void DropTransaction(const Transaction& tx) {
        for (const ElementPtr& e : Targets(tx)) {
            SetFlags(e, sfRequestQueued, 0);
        }
    }

    void NotifyViews(const ElementPtr& e) {
        try {
            Context.GUIManager().NotifyParameterChanged(e);
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-NotifyParameterChanged", error);
        }
    }

    bool Build(TransactionRequest& request, bool bWrite, const ElementPtr& element) {
        const std::shared_ptr<IPrivateDataModel> model = Context.Parameters().DataModel();
        if (!model) {
            return false;
        }
        try {
            return model->IPrivateDataModel_BuildTransactionRequest(Context, request, bWrite, element);
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-BuildTransactionRequest", error);
            return false;
        }
    }

    // A member of a record is transferred through its record node when the node shares its address, so
    // that the record's bytes are read or written whole.
    ElementPtr TransferElement(const ElementPtr& element, const TransactionRequest& request) {
        const std::string name = element->IPrivateDataElement_Name();
        if (name.empty() || name.back() == '/') {
            return element;
        }
        const std::size_t slash = name.rfind('/');
        if (slash == std::string::npos) {
            return element;
        }
        const ElementPtr node = Context.Parameters().GetElement(name.substr(0, slash + 1));
        if (!node) {
            return element;
        }
        TransactionRequest nodeRequest;
        if (Build(nodeRequest, false, node) && nodeRequest.Slot == request.Slot &&
            nodeRequest.Index == request.Index) {
            return node;
        }
        return element;
    }

    // Adds the item's transaction to the process; false when the element cannot be addressed.
    bool AddTransaction(Process& process, const ElementPtr& element, bool bWrite, bool atFront) {
        TransactionRequest probe;
        if (!Build(probe, false, element)) {
            return false;
        }
        const ElementPtr target = TransferElement(element, probe);
        for (Transaction& tx : process.pending) {
            if (tx.bWrite != bWrite || tx.request.Slot != probe.Slot || tx.request.Index != probe.Index) {
                continue;
            }
            if (tx.element == target ||
                std::find(tx.extras.begin(), tx.extras.end(), target) != tx.extras.end()) {
                return true;
            }
            if (!bWrite) {
                tx.extras.push_back(target);
                SetFlags(target, sfCommErrorBits, sfRequestQueued);
                return true;
            }
        }
        Transaction tx;
        tx.element = target;
        tx.bWrite = bWrite;
        if (!Build(tx.request, bWrite, target)) {
            return false;
        }
        MarkQueued(tx);
        if (atFront) {
            process.pending.push_front(std::move(tx));
        } else {
            process.pending.push_back(std::move(tx));
        }
        return true;
    }

    void StartTimer() {
        if (Timeout <= 0) {
            return;
        }
        if (!Timer) {
            Timer = Loop().CreateTimer();
            std::weak_ptr<int> alive = Token;
            Timer->OnTick([this, alive] {
                if (alive.lock()) {
                    OnTimeout();
                }
            });
        }
        Timer->SetInterval(Timeout);
        Timer->SetEnabled(true);
    }

    void StopTimer() {
        if (Timer) {
            Timer->SetEnabled(false);
        }
    }

    void ClearAwait() {
        StopTimer();
        Await = Awaiting::Nothing;
        AwaitId.clear();
        AwaitProcess.reset();
        AwaitTransaction = Transaction();
    }

    void Finish(std::shared_ptr<Process> process, bool success) {
        auto it = std::find(Queue.begin(), Queue.end(), process);
        if (it != Queue.end()) {
            Queue.erase(it);
        }
        for (const Transaction& tx : process->pending) {
            DropTransaction(tx);
        }
        process->pending.clear();
        if (!process->finished) {
            return;
        }
        FinishedHandler handler = std::move(process->finished);
        process->finished = nullptr;
        const bool ok = success && !process->failed;
        if (process->internal) {
            handler(ok);
        } else {
            Post([handler = std::move(handler), ok] { handler(ok); });
        }
    }

    // Ends the process because its requests will get no response: the one on its way and the unsent
    // ones get the communication error.
    void FailProcess(std::shared_ptr<Process> process, int32_t code) {
        if (AwaitProcess == process && Await == Awaiting::Transaction) {
            FailTransaction(AwaitTransaction, code);
            ClearAwait();
        }
        for (const Transaction& tx : process->pending) {
            FailTransaction(tx, code);
        }
        process->pending.clear();
        process->failed = true;
        Finish(process, false);
    }

    void FailAll(int32_t code) {
        while (!Queue.empty()) {
            FailProcess(Queue.front(), code);
        }
    }

    void FinishDisconnectWaiters() {
        std::vector<Waiter> waiters = std::exchange(DisconnectWaiters, {});
        DisconnectRequested = false;
        for (const Waiter& w : waiters) {
            Post([w] {
                if (auto sink = w.sink.lock()) {
                    sink->IPrivateProcess_OnProcessFinished(w.invokeId, com::Variant::Boolean(true));
                }
            });
        }
    }

    // The connection is gone (aborted, terminated, disconnected, refused or never made).
    void Dropped(int32_t code) {
        if (Await != Awaiting::Nothing) {
            if (Await == Awaiting::Transaction) {
                FailTransaction(AwaitTransaction, code);
            }
            const std::shared_ptr<Process> current = AwaitProcess;
            ClearAwait();
            if (current) {
                current->failed = true;
            }
        }
        State = ConnectionState::Disconnected;
        Reference.clear();
        FailAll(code);
        FinishDisconnectWaiters();
    }

    std::shared_ptr<fdt::IFdtCommunicationEvents> SinkForChannel() {
        if (auto external = ExternalSink.lock()) {
            return external;
        }
        return Sink;
    }

    uint8_t BusAddress() {
        const ElementPtr address = Context.Parameters().GetElement("~/Address");
        if (!address) {
            return fdt::DefaultBusAddress;
        }
        try {
            const int32_t value = com::CLng(address->IPrivateDataElement_TransientValue());
            if (value >= 0 && value <= 126) {
                return static_cast<uint8_t>(value);
            }
        } catch (const std::exception&) {
            // An address that is no number connects to the default address, as a new device has.
        }
        return fdt::DefaultBusAddress;
    }

    void SendConnect() {
        if (!Channel) {
            return;
        }
        const std::string id = com::NewGuidString(false);
        Used = true;
        State = ConnectionState::Connecting;
        Await = Awaiting::Connect;
        AwaitId = id;
        bool accepted = false;
        try {
            accepted = Channel->IFdtCommunication_ConnectRequest(
                SinkForChannel(), id, fdt::ProfibusDPV1ProtocolId,
                fdt::BuildDocument(fdt::ConnectRequest{0, BusAddress()}));
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-ConnectRequest", error);
        }
        if (!accepted) {
            ClearAwait();
            Dropped(cecNotConnected);
            return;
        }
        StartTimer();
    }

    void SendDisconnect() {
        const std::string id = com::NewGuidString(false);
        State = ConnectionState::Disconnecting;
        Await = Awaiting::Disconnect;
        AwaitId = id;
        bool accepted = false;
        try {
            accepted = Channel && Channel->IFdtCommunication_DisconnectRequest(
                                      id, fdt::BuildDocument(fdt::DisconnectRequest{Reference}));
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-DisconnectRequest", error);
        }
        if (!accepted) {
            ClearAwait();
            Dropped(cecAborted);
            Pump();
            return;
        }
        StartTimer();
    }

    // Sends the next request, when none is on its way.
    void Pump() {
        while (Await == Awaiting::Nothing) {
            if (State == ConnectionState::Disconnected) {
                if (Queue.empty()) {
                    if (DisconnectRequested) {
                        FinishDisconnectWaiters();
                    }
                    return;
                }
                if (!Channel || Refused) {
                    FailAll(cecNotConnected);
                    return;
                }
                SendConnect();
                continue;
            }
            if (State != ConnectionState::Connected && State != ConnectionState::Validating) {
                return;
            }
            if (DisconnectRequested && State == ConnectionState::Connected) {
                SendDisconnect();
                continue;
            }
            if (Queue.empty()) {
                return;
            }
            const std::shared_ptr<Process> process = Queue.front();
            if (State == ConnectionState::Validating && !process->internal) {
                return; // the identity read ends the validation first
            }
            if (process->pending.empty()) {
                Finish(process, true);
                continue;
            }
            Transaction tx = std::move(process->pending.front());
            process->pending.pop_front();
            SendTransaction(process, std::move(tx));
        }
    }

    void SendTransaction(const std::shared_ptr<Process>& process, Transaction tx) {
        const std::size_t limit = std::min(MaxLen, fdt::MaxDPV1DataLength);
        if (tx.bWrite && tx.request.Data.size() > limit) {
            // More than one telegram carries: a device would refuse it, and cutting it would write
            // another value than the one coded.
            FailTransaction(tx, cecRequestFailed);
            process->failed = true;
            return;
        }
        std::string document;
        if (tx.bWrite) {
            document = fdt::BuildDocument(
                fdt::WriteRequest{Reference, tx.request.Slot, tx.request.Index, tx.request.Data});
        } else {
            document = fdt::BuildDocument(
                fdt::ReadRequest{Reference, tx.request.Slot, tx.request.Index, static_cast<uint8_t>(limit)});
        }
        const std::string id = com::NewGuidString(false);
        Used = true;
        Await = Awaiting::Transaction;
        AwaitId = id;
        AwaitProcess = process;
        AwaitTransaction = std::move(tx);
        bool accepted = false;
        try {
            accepted = Channel && Channel->IFdtCommunication_TransactionRequest(id, document);
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-TransactionRequest", error);
        }
        if (!accepted) {
            FailTransaction(AwaitTransaction, cecRequestFailed);
            process->failed = true;
            ClearAwait();
            return;
        }
        StartTimer();
    }

    bool IsAwaited(Awaiting kind, const std::string& invokeId) const {
        return Await == kind && !invokeId.empty() && Key(invokeId) == Key(AwaitId);
    }

    void StartIdentityRead() {
        auto process = std::make_shared<Process>();
        process->internal = true;
        CommunicationObject& comm = Context.CommunicationObject();
        const ElementPtr manId = Context.Parameters().GetElement(comm.ManufacturerIdPath);
        const ElementPtr devId = Context.Parameters().GetElement(comm.DeviceIdPath);
        for (const ElementPtr& e : {manId, devId}) {
            if (e) {
                AddTransaction(*process, e, false, false);
            }
        }
        process->finished = [this, manId, devId](bool) { Validate(manId, devId); };
        Queue.push_front(process);
    }

    static bool ReadOk(const ElementPtr& e) {
        return e && (e->IPrivateDataElement_StatusFlags() & FailedTransactionBits) == 0 &&
               !e->IPrivateDataElement_DeviceValue().IsEmpty();
    }

    void Validate(const ElementPtr& manId, const ElementPtr& devId) {
        if (State != ConnectionState::Validating) {
            return; // dropped meanwhile
        }
        com::Variant manufacturer = ReadOk(manId) ? manId->IPrivateDataElement_DeviceValue() : com::Variant();
        std::string device;
        if (ReadOk(devId)) {
            try {
                device = com::CStr(devId->IPrivateDataElement_DeviceValue());
            } catch (const std::exception&) {
                device.clear();
            }
        }
        bool stop = false;
        try {
            Context.CommunicationObject().ConnectionIsValidated(std::move(manufacturer), std::move(device),
                                                                stop);
        } catch (const std::exception& error) {
            Context.ReportError("CommManager-ConnectionIsValidated", error);
            stop = false;
        }
        if (stop) {
            Refused = true;
            // Processes waiting for this connection end with it.
            FailAll(cecNotConnected);
            State = ConnectionState::Connected;
            DisconnectRequested = true;
            return;
        }
        State = ConnectionState::Connected;
    }

    // Hands an answer to the model for every element of the transaction; sends it again or reads
    // back when the model asks for it.
    void Apply(const std::shared_ptr<Process>& process, Transaction tx, const TransactionRequest& response) {
        const std::shared_ptr<IPrivateDataModel> model = Context.Parameters().DataModel();
        Manager.m_RetryRequests = 0;
        Manager.m_Queued.clear();
        const std::vector<ElementPtr> targets = Targets(tx);
        for (const ElementPtr& e : targets) {
            SetFlags(e, process->clearMask, 0);
        }
        std::vector<ElementPtr> handed = {tx.element};
        handed.insert(handed.end(), tx.extras.begin(), tx.extras.end());
        for (const ElementPtr& e : handed) {
            TransactionRequest copy = response;
            try {
                if (!model ||
                    !model->IPrivateDataModel_ReadTransactionResponse(Context, copy, tx.bWrite, e)) {
                    SetFlags(e, sfCommErrorBits, cecRequestFailed);
                }
            } catch (const std::exception& error) {
                Context.ReportError("CommManager-ReadTransactionResponse", error);
                SetFlags(e, sfCommErrorBits, cecRequestFailed);
            }
        }
        const bool retry =
            !process->cancelled && Manager.m_RetryRequests > 0 && tx.retries < MaxRetriesPerTransaction;
        Manager.m_RetryRequests = 0;
        std::vector<QueuedRequest> readBacks = std::exchange(Manager.m_Queued, {});
        if (process->cancelled) {
            readBacks.clear();
        }
        for (const ElementPtr& e : targets) {
            SetFlags(e, sfRequestQueued, 0);
        }
        // Read-backs go right after this transaction, in the order asked; a retry goes first.
        for (auto it = readBacks.rbegin(); it != readBacks.rend(); ++it) {
            if (it->element && !AddTransaction(*process, it->element, !it->bRead, true)) {
                SetFlags(it->element, sfCommErrorBits, cecRequestFailed);
                process->failed = true;
            }
        }
        if (retry) {
            ++tx.retries;
            MarkQueued(tx);
            process->pending.push_front(std::move(tx));
            return;
        }
        for (const ElementPtr& e : targets) {
            if ((e->IPrivateDataElement_StatusFlags() & FailedTransactionBits) != 0) {
                process->failed = true;
            }
        }
    }

    void OnTimeout() {
        StopTimer();
        switch (Await) {
        case Awaiting::Connect:
            ClearAwait();
            Dropped(cecNotConnected);
            break;
        case Awaiting::Transaction: {
            const std::shared_ptr<Process> process = AwaitProcess;
            FailProcess(process, cecNoResponse);
            break;
        }
        case Awaiting::Disconnect:
            ClearAwait();
            Dropped(cecAborted);
            break;
        case Awaiting::Nothing:
            return;
        }
        Pump();
    }
};

CommManager::CommManager(runtime::DTMContext& context)
    : m_Context(context), m_Online(std::make_unique<Online>(*this, context)) {}

CommManager::~CommManager() = default;

bool CommManager::TakeRetryRequest() {
    if (m_RetryRequests == 0) {
        return false;
    }
    --m_RetryRequests;
    return true;
}

void CommManager::AddRequest(const ElementPtr& element, int32_t priority, bool bRead, int32_t flags) {
    if (!element) {
        return;
    }
    m_Queued.push_back(QueuedRequest{element, priority, bRead, flags});
}

std::vector<CommManager::QueuedRequest> CommManager::TakeQueuedRequests() {
    return std::exchange(m_Queued, {});
}

std::shared_ptr<fdt::IFdtCommunication> CommManager::Communication() const {
    return m_Online->Channel;
}

void CommManager::Communication(std::shared_ptr<fdt::IFdtCommunication> channel) {
    Online& o = *m_Online;
    if (channel == o.Channel) {
        return;
    }
    if (o.State != ConnectionState::Disconnected || o.Await != Awaiting::Nothing || !o.Queue.empty()) {
        Terminate();
    }
    o.Channel = std::move(channel);
    o.Refused = false;
}

void CommManager::EventSink(std::weak_ptr<fdt::IFdtCommunicationEvents> sink) {
    m_Online->ExternalSink = std::move(sink);
}

bool CommManager::IsActive() const {
    const Online& o = *m_Online;
    return o.State != ConnectionState::Disconnected || o.Await != Awaiting::Nothing || !o.Queue.empty() ||
           !o.DisconnectWaiters.empty();
}

bool CommManager::OnlineState() const {
    return m_Online->State == ConnectionState::Connected && !m_Online->Refused;
}

CommManager::ConnectionState CommManager::State() const {
    return m_Online->State;
}

bool CommManager::NeedsReset() const {
    return m_Online->Used;
}

void CommManager::Reset() {
    Terminate();
    Online& o = *m_Online;
    o.Refused = false;
    o.Used = false;
    o.Processed.clear();
    m_RetryRequests = 0;
    m_Queued.clear();
}

bool CommManager::Terminate() {
    Online& o = *m_Online;
    if (o.Channel && !o.Reference.empty()) {
        try {
            o.Channel->IFdtCommunication_AbortRequest(o.Reference);
        } catch (const std::exception& error) {
            m_Context.ReportError("CommManager-AbortRequest", error);
        }
    }
    o.Dropped(cecAborted);
    return true;
}

bool CommManager::Disconnect(const std::string& invokeId, const std::shared_ptr<IPrivateProcess>& sink) {
    Online& o = *m_Online;
    if (!o.Channel) {
        return false;
    }
    o.DisconnectWaiters.push_back({invokeId, sink});
    o.DisconnectRequested = true;
    // Waiting processes end now; the request on its way is still taken.
    std::deque<std::shared_ptr<Online::Process>> queue = o.Queue;
    for (const auto& p : queue) {
        if (p->internal) {
            continue;
        }
        for (const Online::Transaction& tx : p->pending) {
            o.FailTransaction(tx, cecAborted);
        }
        p->pending.clear();
        p->failed = true;
        p->cancelled = true;
        if (p != o.AwaitProcess) {
            o.Finish(p, false);
        }
    }
    if (o.State == ConnectionState::Disconnected && o.Await == Awaiting::Nothing) {
        o.FinishDisconnectWaiters();
        return true;
    }
    o.Pump();
    return true;
}

int32_t CommManager::OpenConnection() {
    Online& o = *m_Online;
    if (!o.Channel) {
        return crNoChannel;
    }
    if (o.Refused) {
        return crRefused;
    }
    if (o.State == ConnectionState::Disconnected && o.Await == Awaiting::Nothing) {
        o.SendConnect();
        if (!o.Channel || o.State == ConnectionState::Disconnected) {
            return crNoChannel;
        }
    }
    return crOk;
}

int32_t CommManager::StartProcess(const std::string& invokeId, const std::vector<TransferItem>& items,
                                  int32_t clearMask, FinishedHandler finished) {
    Online& o = *m_Online;
    if (!o.Channel) {
        return crNoChannel;
    }
    if (o.Refused) {
        return crRefused;
    }
    auto process = std::make_shared<Online::Process>();
    process->invokeId = invokeId;
    process->clearMask = clearMask;
    process->finished = std::move(finished);
    for (const TransferItem& item : items) {
        if (!item.element) {
            continue;
        }
        if (std::find(process->elements.begin(), process->elements.end(), item.element) ==
            process->elements.end()) {
            process->elements.push_back(item.element);
        }
        if (!o.AddTransaction(*process, item.element, item.bWrite, false)) {
            Online::SetFlags(item.element, sfCommErrorBits | sfRequestQueued, cecRequestFailed);
            o.NotifyViews(item.element);
            process->failed = true;
        }
    }
    if (!invokeId.empty()) {
        o.Processed[Key(invokeId)] = process->elements;
    }
    o.Queue.push_back(process);
    const bool connected = o.State == ConnectionState::Connected;
    o.Pump();
    return connected ? crOk : crPending;
}

bool CommManager::CancelProcess(const std::string& invokeId) {
    Online& o = *m_Online;
    for (const auto& p : o.Queue) {
        if (!p->internal && !invokeId.empty() && Key(p->invokeId) == Key(invokeId)) {
            for (const Online::Transaction& tx : p->pending) {
                o.DropTransaction(tx);
            }
            p->pending.clear();
            p->failed = true;
            p->cancelled = true;
            if (p != o.AwaitProcess) {
                o.Finish(p, false);
            }
            return true;
        }
    }
    return false;
}

bool CommManager::IsProcessRunning(const std::string& invokeId) const {
    const Online& o = *m_Online;
    return std::any_of(o.Queue.begin(), o.Queue.end(), [&](const std::shared_ptr<Online::Process>& p) {
        return !p->internal && Key(p->invokeId) == Key(invokeId);
    });
}

std::vector<ElementPtr> CommManager::GetProcessedElements(const std::string& invokeId) const {
    const Online& o = *m_Online;
    const std::string key = Key(invokeId);
    auto source = o.Sources.find(key);
    if (source != o.Sources.end()) {
        if (auto fn = source->second.lock()) {
            return (*fn)();
        }
    }
    auto it = o.Processed.find(key);
    return it == o.Processed.end() ? std::vector<ElementPtr>() : it->second;
}

void CommManager::RegisterProcessedElements(const std::string& invokeId,
                                            std::weak_ptr<ProcessedElementsSource> source) {
    Online& o = *m_Online;
    for (auto it = o.Sources.begin(); it != o.Sources.end();) {
        it = it->second.expired() ? o.Sources.erase(it) : std::next(it);
    }
    o.Sources[Key(invokeId)] = std::move(source);
}

std::string CommManager::CommunicationReference() const {
    return m_Online->Reference;
}

std::size_t CommManager::MaxDataLength() const {
    return std::min(m_Online->MaxLen, fdt::MaxDPV1DataLength);
}

int32_t CommManager::ResponseTimeout() const {
    return m_Online->Timeout;
}

void CommManager::ResponseTimeout(int32_t ms) {
    m_Online->Timeout = ms;
}

void CommManager::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    Online& o = *m_Online;
    if (!o.IsAwaited(Awaiting::Connect, invokeId)) {
        return;
    }
    o.ClearAwait();
    const std::optional<fdt::Response> parsed = fdt::ParseResponse(response);
    const auto* connect = parsed ? std::get_if<fdt::ConnectResponse>(&*parsed) : nullptr;
    if (!connect || !connect->ErrorCode.empty()) {
        o.Dropped(cecNotConnected);
        return;
    }
    o.Reference = connect->CommunicationReference;
    o.MaxLen = connect->MaxLenDataUnit;
    o.State = ConnectionState::Validating;
    o.StartIdentityRead();
    o.Pump();
}

void CommManager::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    Online& o = *m_Online;
    if (!o.IsAwaited(Awaiting::Transaction, invokeId)) {
        return;
    }
    const std::shared_ptr<Online::Process> process = o.AwaitProcess;
    Online::Transaction tx = std::move(o.AwaitTransaction);
    o.ClearAwait();

    const std::optional<fdt::Response> parsed = fdt::ParseResponse(response);
    std::optional<TransactionRequest> answer;
    if (parsed) {
        if (std::holds_alternative<fdt::CommunicationError>(*parsed)) {
            // The device never answered: this process ends; the others still try.
            o.FailTransaction(tx, cecNoResponse);
            o.FailProcess(process, cecNoResponse);
            o.Pump();
            return;
        }
        TransactionRequest r;
        bool fits = false;
        if (const auto* read = std::get_if<fdt::ReadResponse>(&*parsed); read && !tx.bWrite) {
            r.Slot = read->Slot;
            r.Index = read->Index;
            r.Data = read->Data;
            r.ErrorData = read->ErrorCode;
            fits = read->Data.size() <= std::min(o.MaxLen, fdt::MaxDPV1DataLength);
        } else if (const auto* write = std::get_if<fdt::WriteResponse>(&*parsed); write && tx.bWrite) {
            r.Slot = write->Slot;
            r.Index = write->Index;
            r.ErrorData = write->ErrorCode;
            fits = true;
        }
        if (fits && r.Slot == tx.request.Slot && r.Index == tx.request.Index) {
            answer = std::move(r);
        }
    }
    if (!answer) {
        o.FailTransaction(tx, cecRequestFailed);
        process->failed = true;
    } else {
        o.Apply(process, std::move(tx), *answer);
    }
    if (process->pending.empty()) {
        o.Finish(process, true);
    }
    o.Pump();
}

void CommManager::OnDisconnectResponse(const std::string& invokeId, const std::string& /*response*/) {
    Online& o = *m_Online;
    if (!o.IsAwaited(Awaiting::Disconnect, invokeId)) {
        return;
    }
    // Whatever the answer says, the connection is given up.
    o.ClearAwait();
    o.Dropped(cecAborted);
    o.Pump();
}

void CommManager::OnAbort(const std::string& abort) {
    Online& o = *m_Online;
    std::string reference = abort;
    if (const std::optional<fdt::Response> parsed = fdt::ParseResponse(abort)) {
        if (const auto* a = std::get_if<fdt::Abort>(&*parsed)) {
            reference = a->CommunicationReference;
        }
    }
    if (o.State == ConnectionState::Disconnected) {
        return;
    }
    if (!reference.empty() && !o.Reference.empty() && Key(reference) != Key(o.Reference)) {
        return;
    }
    o.Dropped(cecAborted);
    // Processes started after the abort reconnect; the ones running now have ended.
    o.Pump();
}

} // namespace platform::runtime
