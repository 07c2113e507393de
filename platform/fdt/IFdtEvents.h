// IFdtEvents: the frame's data-set notifications to a DTM instance.
#pragma once

#include <string>

namespace platform::fdt {

// Implemented by the DTM; the frame calls it on its own thread. systemTag names the instance whose data
// set the event is about; parameterPath "" means the whole data set.
class IFdtEvents {
public:
    virtual ~IFdtEvents() = default;

    // Parameters of a child instance changed.
    virtual void IFdtEvents_OnChildParameterChanged(const std::string& systemTag) = 0;
    // Another party (frame, parent DTM) changed parameters of the data set.
    virtual void IFdtEvents_OnParameterChanged(const std::string& systemTag,
                                               const std::string& parameterPath) = 0;
    // Another party locked the data set (or the part below parameterPath) for writing: no edits here.
    virtual void IFdtEvents_OnLockDataSet(const std::string& systemTag, const std::string& parameterPath) = 0;
    // That lock is released; true when such a lock was held.
    virtual bool IFdtEvents_OnUnlockDataSet(const std::string& systemTag,
                                            const std::string& parameterPath) = 0;
};

} // namespace platform::fdt
