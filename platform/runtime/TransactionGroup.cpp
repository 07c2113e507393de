#include "platform/runtime/TransactionGroup.h"

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateProcess.h"

#include <algorithm>
#include <cctype>

namespace platform::runtime {

struct TransactionGroup::State {
    DTMContext* context = nullptr;
    std::string invokeId;
    std::vector<CommManager::TransferItem> requests;
    std::vector<ElementPtr> lastRun;
    bool running = false;
    bool notify = false;
    // GetProcessedElements of the manager reads the group through this (held weakly there).
    std::shared_ptr<CommManager::ProcessedElementsSource> source;
};

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::vector<ElementPtr> ElementsOf(const std::vector<CommManager::TransferItem>& items) {
    std::vector<ElementPtr> elements;
    for (const auto& item : items) {
        if (std::find(elements.begin(), elements.end(), item.element) == elements.end()) {
            elements.push_back(item.element);
        }
    }
    return elements;
}

} // namespace

TransactionGroup::TransactionGroup() : m_State(std::make_shared<State>()) {}

TransactionGroup::~TransactionGroup() = default;

void TransactionGroup::Init(DTMContext& context) {
    m_State->context = &context;
    if (m_State->invokeId.empty()) {
        m_State->invokeId = com::NewGuidString(false);
    }
    std::weak_ptr<State> weak = m_State;
    m_State->source = std::make_shared<CommManager::ProcessedElementsSource>([weak] {
        auto state = weak.lock();
        if (!state) {
            return std::vector<ElementPtr>();
        }
        return state->requests.empty() ? state->lastRun : ElementsOf(state->requests);
    });
    context.CommManager().RegisterProcessedElements(m_State->invokeId, m_State->source);
}

int32_t TransactionGroup::OpenConnection() {
    if (!m_State->context) {
        return crNotInitialised;
    }
    return m_State->context->CommManager().OpenConnection();
}

int32_t TransactionGroup::Busy() {
    return m_State->running ? 1 : 0;
}

void TransactionGroup::AddRequest(const ElementPtr& element, bool bWrite) {
    if (!element) {
        return;
    }
    for (const auto& item : m_State->requests) {
        if (item.element == element && item.bWrite == bWrite) {
            return;
        }
    }
    m_State->requests.push_back({element, bWrite});
}

int32_t TransactionGroup::Start(const std::shared_ptr<IPrivateProcess>& sink, bool bOneShot, bool bNotify) {
    State& state = *m_State;
    if (!state.context) {
        return crNotInitialised;
    }
    if (state.running) {
        return crBusy;
    }
    CommManager& comm = state.context->CommManager();
    if (!comm.Communication()) {
        return crNoChannel;
    }
    if (state.requests.empty()) {
        return crNoRequests;
    }
    std::vector<CommManager::TransferItem> run = state.requests;
    std::weak_ptr<State> weakState = m_State;
    std::weak_ptr<IPrivateProcess> weakSink = sink;
    const std::string invokeId = state.invokeId;
    const int32_t rc =
        comm.StartProcess(invokeId, run, 0, [weakState, weakSink, invokeId, run](bool success) {
            if (auto s = weakState.lock()) {
                s->running = false;
                s->lastRun = ElementsOf(run);
            }
            if (auto target = weakSink.lock()) {
                try {
                    target->IPrivateProcess_OnProcessFinished(invokeId, com::Variant::Boolean(success));
                } catch (const std::exception& error) {
                    // A sink's failure is its own; the group stays usable and the loop goes on.
                    if (auto s = weakState.lock(); s && s->context) {
                        s->context->ReportError("TransGrp-OnProcessFinished", error);
                    }
                }
            }
        });
    if (rc != crOk && rc != crPending) {
        return rc;
    }
    state.running = true;
    state.notify = bNotify;
    if (bOneShot) {
        state.requests.clear();
        state.lastRun = ElementsOf(run);
    }
    return rc;
}

bool TransactionGroup::IsOwnInvokeId(const std::string& invokeId) {
    return !invokeId.empty() && SameText(invokeId, m_State->invokeId);
}

std::string TransactionGroup::InvokeId() {
    return m_State->invokeId;
}

int32_t TransactionGroup::Close() {
    m_State->requests.clear();
    return 0;
}

void TransactionGroup::Exit() {
    State& state = *m_State;
    state.requests.clear();
    if (state.context && state.running) {
        state.context->CommManager().CancelProcess(state.invokeId);
    }
    state.context = nullptr;
}

std::shared_ptr<TransGrp> NewTransGrp() {
    return std::make_shared<TransactionGroup>();
}

} // namespace platform::runtime
