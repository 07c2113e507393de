// clsDataModel: the device-specific half of the parameter model (model build, language switch, change
// handling, data-set state, DPV1 coding) as the runtime calls it.
#pragma once

#include "blocks/units/clsPROFIBUSProfil3Units.h"
#include "datamodel/BlockTables.h"
#include "datamodel/DPV1Coding.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/clsDataElement.h"
#include "platform/runtime/IPrivateDataModel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace datamodel {

// One per DTM instance, registered with the context's parameter container. The block tables and the
// facade's services are handed in before the first CreateModel; the runtime context is passed per call.
class clsDataModel : public platform::runtime::IPrivateDataModel, public IUnitTableProvider {
public:
    using DTMContext = platform::runtime::DTMContext;
    using ElementPtr = platform::runtime::ElementPtr;

    clsDataModel() = default;
    clsDataModel(const clsDataModel&) = delete;
    clsDataModel& operator=(const clsDataModel&) = delete;

    // ---- Public interface ------------------------------------------------------------------------------
    // True while DataSetChanged walks the whole data set.
    bool ProcessingCompleteValidation() const { return m_ProcessingCompleteValidation; }
    // Evaluates the data-set state into "~/DataStatus" (announced to the views only when it changes) and
    // into the container's DataSetState. Error 91 without "~/DataStatus"; element failures reach the caller.
    void EvaluateDataSetState(DTMContext& context);
    // The instance's unit table, new at every CreateModel; error 91 before the first.
    blocks::units::clsPROFIBUSProfil3Units& PROFIBUSProfil3Units() override;

    // ---- Seams -----------------------------------------------------------------------------------------
    void BlockTables(std::shared_ptr<IBlockTables> tables) { m_BlockTables = std::move(tables); }
    IBlockTables* BlockTables() const { return m_BlockTables.get(); }
    void ChannelFactory(std::shared_ptr<IChannelFactory> factory) { m_ChannelFactory = std::move(factory); }
    IChannelFactory* ChannelFactory() const { return m_ChannelFactory.get(); }
    void SlaveBusParamSetHandler(std::shared_ptr<ISlaveBusParamSetHandler> handler) {
        m_SlaveBusParamSetHandler = std::move(handler);
    }
    ISlaveBusParamSetHandler* SlaveBusParamSetHandler() const { return m_SlaveBusParamSetHandler.get(); }

    // ---- State for the model's own modules and tests ---------------------------------------------------
    // Primary language id of the texts last loaded; 0 before the first successful SetLanguage.
    int32_t LanguageId() const { return m_LanguageId; }
    // Number of DataChanged calls (and whole-data-set element visits) in progress.
    int32_t NestingDepth() const { return m_NestingDepth; }
    DPV1RetryState& RetryState() { return m_RetryState; }

    // ---- IPrivateDataModel -----------------------------------------------------------------------------
    std::string IPrivateDataModel_DTMName() override;
    std::string IPrivateDataModel_DTMVendor() override;
    std::string IPrivateDataModel_DTMVersion() override;
    // The last "####-##-##" date in the version comments; raises when there is none or it is no date.
    platform::com::Variant IPrivateDataModel_DTMDate() override;
    std::string IPrivateDataModel_DTMDescriptor() override;
    // Loads the dictionary when none is loaded, makes a new unit table, forgets the loaded language (the
    // runtime sets it after the values exist), builds the elements, sets the data-set state 0 and the
    // communication options.
    void IPrivateDataModel_CreateModel(DTMContext& context) override;
    // Switches dictionary, unit texts and element texts to the primary language of languageId, then rebuilds
    // the dependent lists without announcing. Nothing happens when that language is loaded already. A
    // dictionary that cannot be switched or loaded, or a failing text load, shows "Error setting LanguageId "
    // with the id and keeps the previous language, so that the next call tries again.
    void IPrivateDataModel_SetLanguage(DTMContext& context, int32_t languageId) override;
    // Propagates one change; only the outermost call evaluates the data-set state. Failures are raised
    // again after the nesting depth is restored. An element that is no clsDataElement raises Type mismatch.
    void IPrivateDataModel_DataChanged(const ElementPtr& element, DTMContext& context) override;
    // Propagates every element that is not a device command at level 1, each inside its own change scope
    // (announcements meanwhile arrive one level deeper), then evaluates the state.
    void IPrivateDataModel_DataSetChanged(DTMContext& context) override;
    bool IPrivateDataModel_BuildTransactionRequest(DTMContext& context,
                                                   platform::runtime::TransactionRequest& request,
                                                   bool bWrite, const ElementPtr& element) override;
    bool IPrivateDataModel_ReadTransactionResponse(DTMContext& context,
                                                   platform::runtime::TransactionRequest& response,
                                                   bool bWrite, const ElementPtr& element) override;

private:
    void LoadUnitTexts(DTMContext& context);

    int32_t m_NestingDepth = 0;
    int32_t m_LanguageId = 0;
    std::unique_ptr<blocks::units::clsPROFIBUSProfil3Units> m_Units;
    bool m_ProcessingCompleteValidation = false;
    DPV1RetryState m_RetryState;
    std::shared_ptr<IBlockTables> m_BlockTables;
    std::shared_ptr<IChannelFactory> m_ChannelFactory;
    std::shared_ptr<ISlaveBusParamSetHandler> m_SlaveBusParamSetHandler;
};

// The clsDataModel registered with the container; error 91 when there is none (or it is another model).
clsDataModel& DataModelOf(platform::runtime::Parameters& parameters);
clsDataModel& DataModelOf(platform::runtime::DTMContext& context);

} // namespace datamodel
