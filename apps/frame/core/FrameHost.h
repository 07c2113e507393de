// FrameHost: the headless frame: it hosts DTM instances in containers, hands them environment, user,
// language and the DPV1 channel to the simulated device, runs the FDT call sequences and pumps the loop.
#pragma once

#include "apps/frame/core/BusTiming.h"
#include "apps/frame/core/MessageScript.h"
#include "platform/com/PropertyBag.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/loop/ManualLoop.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devsim {
class SimulatedDevice;
}

namespace dtm {
class DTMMain;
}

namespace frame {

class BusSegment;
class DPV1Channel;
class FrameHost;

// What the frame hands every instance.
struct FrameOptions {
    BusTiming Timing;                   // the bus model of the channel
    int32_t UserLevel = 4;              // planning engineer: may change the configuration
    int32_t LanguageId = 1033;          // the frame's language
    std::vector<int32_t> Answers;       // the message-box script (vbYes / vbNo in order)
    int64_t TransferTimeoutMs = 600000; // on the loop's clock: how long the frame waits for a transfer
};

// The container of one instance: it stores the instance on request and receives its notifications.
// Notifications arriving inside a call of the frame into the instance (or inside the instance's own
// processing of a loop event) are recorded at once, but their reactions (storing, re-reading the
// functions, releasing) are queued and run after the frame's call has returned, or on a later loop turn:
// the instance is never re-entered from its own notification.
class InstanceHost : public platform::fdt::IFdtContainer,
                     public platform::fdt::IDtmEvents,
                     public std::enable_shared_from_this<InstanceHost> {
public:
    struct Notification {
        std::string Kind; // "SaveRequest", "OnUploadFinished", "OnPreparedToRelease", ...
        std::string SystemTag;
        std::string InvokeId;
        bool Success = false;
        int32_t CallDepth = 0; // frame calls into the instance running when it arrived
    };

    InstanceHost(FrameHost& frame, std::string systemTag);
    ~InstanceHost() override;

    const std::string& SystemTag() const { return m_SystemTag; }
    // The instance; null before Create/Restore and after the release.
    const std::shared_ptr<dtm::DTMMain>& Dtm() const { return m_Dtm; }

    // ---- FDT call sequences; each false with *error set (one line) --------------------------------------
    // A new instance: create, new bag, the device-type document from the instance's information,
    // environment, IDtm_InitNew, then user and language.
    bool CreateNew(std::string* error);
    // A stored instance: create, restore from the bag, environment, then user and language.
    bool Restore(platform::com::PropertyBag& bag, std::string* error);
    // IDtm_SetCommunication with the frame's channel.
    bool SetCommunication(std::string* error);
    // Upload or download of the whole data set; waits for the end on the loop.
    bool Upload(std::string* error);
    bool Download(std::string* error);
    // IDtm_PrepareToReleaseCommunication, waiting for its notification, then IDtm_ReleaseCommunication.
    bool ReleaseCommunication(std::string* error);
    // Stores the instance into the bag (Class_WriteProperties).
    bool Store(platform::com::PropertyBag& bag, std::string* error);
    // IDtm_PrepareToRelease; the instance is dropped once the call has returned and it was prepared.
    bool Release(std::string* error);

    // Runs f as one call of the frame into the instance and then the reactions it queued.
    template <class F> auto Call(F&& f) -> decltype(f());

    // ---- IFdtContainer / IDtmEvents ----------------------------------------------------------------------
    bool IFdtContainer_SaveRequest(const std::string& systemTag) override;
    void IDtmEvents_OnUploadFinished(const std::string& systemTag, const std::string& invokeId,
                                     bool success) override;
    void IDtmEvents_OnDownloadFinished(const std::string& systemTag, const std::string& invokeId,
                                       bool success) override;
    void IDtmEvents_OnFunctionChanged(const std::string& systemTag) override;
    void IDtmEvents_OnPreparedToRelease(const std::string& systemTag) override;
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string& systemTag) override;
    void IDtmEvents_OnParameterChanged(const std::string& systemTag,
                                       const std::string& parameterPath) override;
    void IDtmEvents_PrintRequest(const std::string& systemTag, const std::string& functionCall) override;
    void IDtmEvents_FunctionFinished(const std::string& invokeId, bool success) override;

    const std::vector<Notification>& Notifications() const { return m_Notifications; }
    int Count(const std::string& kind) const;
    // The bag the last save request stored; the functions read after the last OnFunctionChanged.
    const platform::com::PropertyBag& SavedBag() const { return m_SavedBag; }
    int SavesDone() const { return m_SavesDone; }
    const std::string& Functions() const { return m_Functions; }
    // Where a save request is stored besides SavedBag (the frame's project).
    std::function<void(const platform::com::PropertyBag&)> OnStored;

private:
    bool Environment(std::string* error);
    bool ConfigureUser(std::string* error);
    bool Transfer(bool download, std::string* error);
    void Record(std::string kind, const std::string& systemTag, const std::string& invokeId = {},
                bool success = false);
    void Queue(std::function<void()> reaction);
    void Drain();

    FrameHost& m_Frame;
    std::string m_SystemTag;
    std::shared_ptr<dtm::DTMMain> m_Dtm;
    std::vector<Notification> m_Notifications;
    std::deque<std::function<void()>> m_Reactions;
    bool m_DrainPosted = false;
    int32_t m_CallDepth = 0;
    bool m_PreparedToRelease = false;
    platform::com::PropertyBag m_SavedBag;
    int m_SavesDone = 0;
    std::string m_Functions;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// The frame: loop, message boxes, the bus segment with the simulated device at address 126 and the channel.
class FrameHost {
public:
    explicit FrameHost(FrameOptions options = {});
    ~FrameHost();
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    const FrameOptions& Options() const { return m_Options; }
    platform::loop::ManualLoop& Loop() { return m_Loop; }
    MessageScript& Messages() { return *m_Messages; }
    const std::shared_ptr<MessageScript>& MessageService() const { return m_Messages; }
    // The simulated Tarvo3-PA on the segment (made with the installation folder's image on first use).
    devsim::SimulatedDevice& Device();
    const std::shared_ptr<devsim::SimulatedDevice>& DevicePtr();
    const std::shared_ptr<DPV1Channel>& Channel();

    std::shared_ptr<InstanceHost> NewHost(const std::string& systemTag);

    // Runs the loop until done() or the timeout on the loop's clock; true when done() became true.
    bool PumpUntil(const std::function<bool()>& done, int64_t timeoutMs);
    // Runs what is posted, without moving the clock.
    void Pump();

private:
    FrameOptions m_Options;
    platform::loop::ManualLoop m_Loop;
    std::shared_ptr<MessageScript> m_Messages;
    std::shared_ptr<BusSegment> m_Segment;
    std::shared_ptr<devsim::SimulatedDevice> m_Device;
    std::shared_ptr<DPV1Channel> m_Channel;
};

template <class F> auto InstanceHost::Call(F&& f) -> decltype(f()) {
    struct Depth {
        InstanceHost& host;
        explicit Depth(InstanceHost& h) : host(h) { ++host.m_CallDepth; }
        ~Depth() { --host.m_CallDepth; }
    };
    auto self = shared_from_this(); // a reaction may drop the last reference elsewhere
    if constexpr (std::is_void_v<decltype(f())>) {
        {
            Depth depth(*this);
            f();
        }
        Drain();
    } else {
        decltype(f()) result = [&] {
            Depth depth(*this);
            return f();
        }();
        Drain();
        return result;
    }
}

} // namespace frame
