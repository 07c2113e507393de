// DTMMainTestSupport: a recording frame container and the documents the frame hands a DTMMain instance.
#pragma once

#include "dtm/DTMMain.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/loop/ManualLoop.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"

#include <memory>
#include <string>
#include <vector>

namespace dtm::testing {

// Records every save request and notification with whether it arrived inside a call of the test.
class RecordingContainer : public platform::fdt::IFdtContainer, public platform::fdt::IDtmEvents {
public:
    struct Event {
        std::string kind;
        std::string systemTag;
        bool insideCall;
    };
    bool IFdtContainer_SaveRequest(const std::string& tag) override { return Add("SaveRequest", tag), true; }
    void IDtmEvents_OnUploadFinished(const std::string& tag, const std::string&, bool) override {
        Add("OnUploadFinished", tag);
    }
    void IDtmEvents_OnDownloadFinished(const std::string& tag, const std::string&, bool) override {
        Add("OnDownloadFinished", tag);
    }
    void IDtmEvents_OnFunctionChanged(const std::string& tag) override { Add("OnFunctionChanged", tag); }
    void IDtmEvents_OnPreparedToRelease(const std::string& tag) override { Add("OnPreparedToRelease", tag); }
    void IDtmEvents_OnPreparedToReleaseCommunication(const std::string& tag) override {
        Add("OnPreparedToReleaseCommunication", tag);
    }
    void IDtmEvents_OnParameterChanged(const std::string& tag, const std::string&) override {
        Add("OnParameterChanged", tag);
    }
    void IDtmEvents_PrintRequest(const std::string& tag, const std::string&) override {
        Add("PrintRequest", tag);
    }
    void IDtmEvents_FunctionFinished(const std::string&, bool) override { Add("FunctionFinished", ""); }

    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const Event& e : Events) {
            kinds.push_back(e.kind);
        }
        return kinds;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const Event& e : Events) {
            n += e.kind == kind;
        }
        return n;
    }

    std::vector<Event> Events;
    bool InsideCall = false;

private:
    void Add(const char* kind, const std::string& tag) { Events.push_back({kind, tag, InsideCall}); }
};

// A container without the notifications interface, which the DTM refuses.
class BareContainer : public platform::fdt::IFdtContainer {
public:
    bool IFdtContainer_SaveRequest(const std::string&) override { return true; }
};

inline std::string DeviceTypeDocument(int manufacturerId = 467, int deviceTypeId = 47058,
                                      const std::string& subDeviceType = "Tarvo III") {
    return "<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           "<fdt:DtmDeviceType manufacturerId=\"" +
           std::to_string(manufacturerId) + "\" deviceTypeId=\"" + std::to_string(deviceTypeId) +
           "\" subDeviceType=\"" + subDeviceType +
           "\"><fdt:VersionInformation name=\"Tarvo3-PA\" vendor=\"Vorelt\" version=\"1.0\" "
           "date=\"2004-03-01\"/>"
           "</fdt:DtmDeviceType></FDT>";
}

inline std::string UserDocument(int level = 4) {
    return "<FDT xmlns=\"x-schema:FDTUserInformationSchema.xml\"><UserInformation userLevel=\"" +
           std::to_string(level) + "\"/></FDT>";
}

inline std::string TagDocument(const std::string& tag) {
    return "<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           "<DtmParameter parameterPath=\"PHYS/TAG_DESC\"><ParameterSet><fdt:DtmVariable "
           "name=\"PHYS/TAG_DESC\">"
           "<fdt:Value><fdt:Display string=\"" +
           tag + "\"/></fdt:Value></fdt:DtmVariable></ParameterSet></DtmParameter></FDT>";
}

// A DTM of the build's installation folder on a manual loop, with a recording container.
struct DtmFixtureBase {
    DtmFixtureBase() { platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR); }
    std::shared_ptr<DTMMain> NewDtm() {
        auto dtm = DTMMain::Create();
        dtm->Context()->Loop(&Loop);
        return dtm;
    }
    // Runs f with the container marking its events as arriving inside the call.
    template <class F> auto Inside(F&& f) {
        Container->InsideCall = true;
        auto result = f();
        Container->InsideCall = false;
        return result;
    }
    // A new instance through the FDT order: new bag, environment, InitNew, user.
    std::shared_ptr<DTMMain> Configured(const std::string& tag = "FT-101") {
        auto dtm = NewDtm();
        dtm->Class_InitProperties();
        dtm->IDtm_Environment(tag, Container);
        dtm->IDtm_InitNew(DeviceTypeDocument());
        dtm->IDtm_Config(UserDocument());
        return dtm;
    }

    platform::loop::ManualLoop Loop;
    std::shared_ptr<RecordingContainer> Container = std::make_shared<RecordingContainer>();
};

} // namespace dtm::testing
