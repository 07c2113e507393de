// IPrivateDataElement: the interface through which the runtime reads, writes and stores one data element.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Implemented by every element of the parameter container. Members carry the joined name
// (interface_member) so that one class may implement several runtime interfaces without collisions;
// a property slot is a getter/setter pair of one name. The runtime holds elements as
// std::shared_ptr<IPrivateDataElement>; the system code casts to its own element class when it needs more.
class IPrivateDataElement {
public:
    virtual ~IPrivateDataElement() = default;

    // The parameter path; the container's key. The container reads it once, when the element is added.
    virtual std::string IPrivateDataElement_Name() const = 0;
    virtual void IPrivateDataElement_Name(const std::string& value) = 0;
    virtual int32_t IPrivateDataElement_ValueType() const = 0;
    virtual void IPrivateDataElement_ValueType(int32_t value) = 0;
    virtual int32_t IPrivateDataElement_ValueTypeLength() const = 0;
    virtual void IPrivateDataElement_ValueTypeLength(int32_t value) = 0;
    // The flag word as the protected read and write see it (the protected group stays hidden and kept).
    virtual int32_t IPrivateDataElement_StatusFlags() const = 0;
    virtual void IPrivateDataElement_StatusFlags(int32_t value) = 0;
    virtual int32_t IPrivateDataElement_ElementMode() const = 0;
    virtual void IPrivateDataElement_ElementMode(int32_t value) = 0;
    virtual platform::com::Variant IPrivateDataElement_TransientValue() const = 0;
    virtual void IPrivateDataElement_TransientValue(const platform::com::Variant& value) = 0;
    virtual platform::com::Variant IPrivateDataElement_PersistentValue() const = 0;
    virtual void IPrivateDataElement_PersistentValue(const platform::com::Variant& value) = 0;
    virtual platform::com::Variant IPrivateDataElement_DeviceValue() const = 0;
    virtual void IPrivateDataElement_DeviceValue(const platform::com::Variant& value) = 0;

    // Persistence. Each answers true on success; the arguments of InitNew are the runtime's and unused.
    virtual bool IPrivateDataElement_InitNew(const platform::com::Variant& arg1,
                                             const platform::com::Variant& arg2) = 0;
    virtual bool IPrivateDataElement_ReadFromPropBag(platform::com::PropertyBag& bag,
                                                     DTMContext& context) = 0;
    virtual bool IPrivateDataElement_WriteToPropBag(platform::com::PropertyBag& bag, DTMContext& context) = 0;
    // The node is the element's node in the FDT parameter document (a handle into the document).
    virtual bool IPrivateDataElement_ReadFromDtmVariable(platform::xml::XmlNode node,
                                                         DTMContext& context) = 0;
    virtual bool IPrivateDataElement_WriteToDtmVariable(platform::xml::XmlNode node, DTMContext& context) = 0;
    virtual bool IPrivateDataElement_WriteToDocVariable(platform::xml::XmlNode node, DTMContext& context) = 0;

    virtual bool IPrivateDataElement_IsUploadParam(DTMContext& context) = 0;
    virtual bool IPrivateDataElement_IsDownloadParam(DTMContext& context) = 0;
    virtual bool IPrivateDataElement_IsDeviceCommand(DTMContext& context) = 0;

    // A counter the runtime keeps per element: how many change handlings of this element are running
    // on the stack (Parameters::NotifyDataChanged). The element only stores it.
    virtual int32_t IPrivateDataElement_NestProcessLevel() const = 0;
    virtual void IPrivateDataElement_NestProcessLevel(int32_t value) = 0;
};

} // namespace platform::runtime
