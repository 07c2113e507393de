// IPrivateDataModel: the interface through which the runtime calls the device-specific data model.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>

namespace platform::runtime {

// Implemented by the data model; registered with the context (DTMContext::DataModel) and reached as
// Parameters::DataModel(). Failures are ComErrors and reach the runtime caller.
class IPrivateDataModel {
public:
    virtual ~IPrivateDataModel() = default;

    virtual std::string IPrivateDataModel_DTMName() = 0;
    virtual std::string IPrivateDataModel_DTMVendor() = 0;
    virtual std::string IPrivateDataModel_DTMVersion() = 0;
    // A Date variant.
    virtual platform::com::Variant IPrivateDataModel_DTMDate() = 0;
    virtual std::string IPrivateDataModel_DTMDescriptor() = 0;

    virtual void IPrivateDataModel_CreateModel(DTMContext& context) = 0;
    virtual void IPrivateDataModel_SetLanguage(DTMContext& context, int32_t languageId) = 0;
    // Called by Parameters::NotifyDataChanged for every announced change that is not already being
    // handled further up the stack.
    virtual void IPrivateDataModel_DataChanged(const ElementPtr& element, DTMContext& context) = 0;
    // Called by Parameters::NotifyDataSetChanged before the views hear of the new data set.
    virtual void IPrivateDataModel_DataSetChanged(DTMContext& context) = 0;

    // DPV1 coding: address the request (and code the write data) for the element; take a response.
    virtual bool IPrivateDataModel_BuildTransactionRequest(DTMContext& context, TransactionRequest& request,
                                                           bool bWrite, const ElementPtr& element) = 0;
    virtual bool IPrivateDataModel_ReadTransactionResponse(DTMContext& context, TransactionRequest& response,
                                                           bool bWrite, const ElementPtr& element) = 0;
};

} // namespace platform::runtime
