// TransactionGroup: the runtime's transaction group, the implementation of TransGrp.
#pragma once

#include "platform/runtime/CommManager.h"
#include "platform/runtime/TransGrp.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::runtime {

// A batch of reads and writes run as one process of the communication manager under the group's invoke
// id (a GUID text made at Init and kept until Exit).
// - AddRequest collects requests for the next run; a null element is ignored, the same element with the
//   same direction is taken once.
// - Start(sink, true, true), one-shot: the run consumes the requests. Start(sink, false, false), cyclic:
//   the requests stay for the next run. bNotify is stored only; completion is always reported.
// - Start answers crNoChannel / crRefused / crNoRequests / crBusy / crNotInitialised and starts nothing;
//   crOk (connected) or crPending (connecting) when started. The run ends with exactly one
//   IPrivateProcess_OnProcessFinished(InvokeId, Boolean success) from the event loop, never inside
//   Start; the sink is held weakly.
// - Close drops the requests not yet run (a running run goes on and reports); Exit also cancels a
//   running run (its completion still comes, failed) and leaves the group unusable until Init.
// - CommManager.GetProcessedElements(InvokeId) answers the requests collected for the next run, or,
//   when there are none, the elements of the last run, in the order added (empty before any).
// The context must outlive the group's use; destroying the group needs no context.
class TransactionGroup final : public TransGrp {
public:
    TransactionGroup();
    ~TransactionGroup() override;

    void Init(DTMContext& context) override;
    int32_t OpenConnection() override;
    int32_t Busy() override;
    void AddRequest(const ElementPtr& element, bool bWrite) override;
    int32_t Start(const std::shared_ptr<IPrivateProcess>& sink, bool bOneShot, bool bNotify) override;
    bool IsOwnInvokeId(const std::string& invokeId) override;
    std::string InvokeId() override;
    int32_t Close() override;
    void Exit() override;

private:
    struct State;
    std::shared_ptr<State> m_State;
};

// What a view's "New TransGrp" makes.
std::shared_ptr<TransGrp> NewTransGrp();

} // namespace platform::runtime
