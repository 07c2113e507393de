// TransGrp: the interface of a runtime transaction group (a batch of DPV1 requests run as one process).
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::runtime {

// Results of Start and OpenConnection: 0 means success; Start also counts 6 as started.
// Completion always arrives later from the event loop as IPrivateProcess_OnProcessFinished with the
// group's InvokeId, never from inside Start. A Start on a group without connection or without requests
// answers non-zero.
class TransGrp {
public:
    virtual ~TransGrp() = default;

    virtual void Init(DTMContext& context) = 0;
    // 0 when a connection is available.
    virtual int32_t OpenConnection() = 0;
    // Non-zero while the group runs.
    virtual int32_t Busy() = 0;
    // bWrite: true for a write request. A record node requests the whole record.
    virtual void AddRequest(const ElementPtr& element, bool bWrite) = 0;
    // bOneShot and bNotify: false, false for cycles; true, true for one-shot reads, writes and commands.
    // The group keeps the sink weakly: a sink gone before completion is simply not called.
    virtual int32_t Start(const std::shared_ptr<IPrivateProcess>& sink, bool bOneShot, bool bNotify) = 0;
    virtual bool IsOwnInvokeId(const std::string& invokeId) = 0;
    virtual std::string InvokeId() = 0;
    virtual int32_t Close() = 0;
    virtual void Exit() = 0;
};

} // namespace platform::runtime
