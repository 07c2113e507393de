// Forward declarations of the runtime's objects and of the platform types its interfaces pass along.
#pragma once

#include <memory>

namespace platform::com {
class PropertyBag;
class Variant;
} // namespace platform::com

namespace platform::xml {
class XmlDocument;
class XmlNode;
} // namespace platform::xml

namespace platform::runtime {

class ChannelCollection;
class CommManager;
class Dictionary;
class DPV1Stream;
class DTMContext;
class DTMDeviceInfo;
class GUIManager;
class IMessageBoxService;
class IPrivateChannel;
class IPrivateDataElement;
class IPrivateDataModel;
class IPrivateGUI;
class IPrivateProcess;
class OnlineParameter;
class Parameters;
class ProfibusChannelParameter;
class TransactionRequest;
class TransGrp;
class User;
class XmlHelper;

using ElementPtr = std::shared_ptr<IPrivateDataElement>;

} // namespace platform::runtime
