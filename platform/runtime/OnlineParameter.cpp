#include "platform/runtime/OnlineParameter.h"

#include "platform/com/Variant.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/runtime/CommManager.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/IPrivateProcess.h"

#include <algorithm>

namespace platform::runtime {

struct OnlineParameter::Running {
    std::string invokeId;
    bool frameRequest = false;
    bool bWrite = false;
    int32_t transferState = tsIdle;
};

OnlineParameter::OnlineParameter(runtime::DTMContext& context) : m_Context(context) {}

OnlineParameter::~OnlineParameter() = default;

std::vector<ElementPtr> OnlineParameter::Select(const std::string& path, bool bDownload, int32_t statusMask) {
    std::vector<ElementPtr> selected;
    const std::vector<ElementPtr> candidates =
        path.empty() ? m_Context.Parameters().Elements() : m_Context.Parameters().GetElements(path);
    for (const ElementPtr& element : candidates) {
        bool take = false;
        if (statusMask != 0) {
            take = (element->IPrivateDataElement_StatusFlags() & statusMask) != 0;
        } else {
            take = bDownload ? element->IPrivateDataElement_IsDownloadParam(m_Context)
                             : element->IPrivateDataElement_IsUploadParam(m_Context);
        }
        if (take) {
            selected.push_back(element);
        }
    }
    return selected;
}

bool OnlineParameter::Start(const std::string& invokeId, std::vector<ElementPtr> elements, bool bWrite,
                            int32_t clearMask, int32_t transferState, bool frameRequest,
                            const std::shared_ptr<IPrivateProcess>& sink) {
    CommManager& comm = m_Context.CommManager();
    if (invokeId.empty() || !comm.Communication() || comm.IsProcessRunning(invokeId)) {
        return false;
    }
    std::vector<CommManager::TransferItem> items;
    items.reserve(elements.size());
    for (const ElementPtr& element : elements) {
        items.push_back({element, bWrite});
    }
    auto running = std::make_shared<Running>();
    running->invokeId = invokeId;
    running->frameRequest = frameRequest;
    running->bWrite = bWrite;
    running->transferState = transferState;
    std::weak_ptr<IPrivateProcess> weakSink = sink;
    std::weak_ptr<int> alive = m_Token;
    std::weak_ptr<Running> weakRunning = running;
    // The state is set before the requests are built: the model reads it while it codes and decodes.
    const int32_t previousState = m_TransferState;
    if (transferState != tsIdle) {
        m_TransferState = transferState;
    }
    m_Running.push_back(running);
    const int32_t rc =
        comm.StartProcess(invokeId, items, clearMask, [this, alive, weakRunning, weakSink](bool success) {
            if (!alive.lock()) {
                return;
            }
            std::shared_ptr<Running> done = weakRunning.lock();
            if (!done) {
                return;
            }
            m_Running.erase(std::remove(m_Running.begin(), m_Running.end(), done), m_Running.end());
            if (done->transferState != tsIdle && m_TransferState == done->transferState) {
                m_TransferState = tsIdle;
            }
            if (done->frameRequest) {
                if (auto events = m_Context.DTMEvents()) {
                    try {
                        if (done->bWrite) {
                            events->IDtmEvents_OnDownloadFinished(m_Context.SystemTag, done->invokeId,
                                                                  success);
                        } else {
                            events->IDtmEvents_OnUploadFinished(m_Context.SystemTag, done->invokeId, success);
                        }
                    } catch (const std::exception& error) {
                        m_Context.ReportError("OnlineParameter-TransferFinished", error);
                    }
                }
            } else if (auto target = weakSink.lock()) {
                try {
                    target->IPrivateProcess_OnProcessFinished(done->invokeId, com::Variant::Boolean(success));
                } catch (const std::exception& error) {
                    m_Context.ReportError("OnlineParameter-OnProcessFinished", error);
                }
            }
        });
    if (rc != crOk && rc != crPending) {
        m_Running.erase(std::remove(m_Running.begin(), m_Running.end(), running), m_Running.end());
        m_TransferState = previousState;
        return false;
    }
    return true;
}

bool OnlineParameter::UploadRequest(const std::string& invokeId, const std::string& path) {
    if (m_TransferState != tsIdle) {
        return false;
    }
    return Start(invokeId, Select(path, false, 0), false, 0, tsUpload, true, nullptr);
}

bool OnlineParameter::DownloadRequest(const std::string& invokeId, const std::string& path) {
    if (m_TransferState != tsIdle) {
        return false;
    }
    return Start(invokeId, Select(path, true, 0), true, 0, tsDownload, true, nullptr);
}

bool OnlineParameter::CancelAction(const std::string& invokeId) {
    for (const auto& running : m_Running) {
        if (running->frameRequest && running->invokeId == invokeId) {
            return m_Context.CommManager().CancelProcess(invokeId);
        }
    }
    return false;
}

bool OnlineParameter::StartTransfer(const std::string& invokeId, const std::string& path, bool bDownload,
                                    int32_t statusMask, int32_t /*reserved1*/, int32_t /*reserved2*/,
                                    const std::shared_ptr<IPrivateProcess>& sink) {
    if (m_TransferState != tsIdle) {
        return false;
    }
    return Start(invokeId, Select(path, bDownload, statusMask), bDownload, statusMask,
                 bDownload ? tsDownload : tsUpload, false, sink);
}

bool OnlineParameter::StartParameterTransfer(const std::string& invokeId, const std::string& name,
                                             const std::shared_ptr<IPrivateProcess>& sink) {
    const ElementPtr element = m_Context.Parameters().GetElement(name);
    if (!element || !element->IPrivateDataElement_IsDeviceCommand(m_Context)) {
        return false;
    }
    return Start(invokeId, {element}, true, 0, tsIdle, false, sink);
}

bool OnlineParameter::CancelTransfer(const std::string& invokeId) {
    for (const auto& running : m_Running) {
        if (!running->frameRequest && running->invokeId == invokeId) {
            return m_Context.CommManager().CancelProcess(invokeId);
        }
    }
    return false;
}

} // namespace platform::runtime
