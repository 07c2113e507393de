#include "platform/os/VersionInfo.h"

#include "platform/os/VersionInfoData.h"

namespace platform::os {

const ComponentVersionInfo& ComponentVersion() {
    static const ComponentVersionInfo info{
        .title = DTM_VERSION_TITLE,
        .companyName = DTM_VERSION_COMPANY,
        .productName = DTM_VERSION_PRODUCT,
        .fileDescription = DTM_VERSION_DESCRIPTION,
        .comments = DTM_VERSION_COMMENTS,
        .major = DTM_VERSION_MAJOR,
        .minor = DTM_VERSION_MINOR,
        .revision = DTM_VERSION_REVISION,
    };
    return info;
}

std::string ComponentVersionText() {
    const ComponentVersionInfo& info = ComponentVersion();
    return std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
           std::to_string(info.revision);
}

} // namespace platform::os
