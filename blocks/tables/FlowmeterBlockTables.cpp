// Binding of the flowmeter's table modules to the model build's seam.
#include "blocks/tables/FlowmeterBlockTables.h"

#include "blocks/tables/DataModel_Manufacturer.h"
#include "blocks/tables/DataModel_P3_DeviceDir.h"
#include "blocks/tables/DataModel_P3_FB_AI.h"
#include "blocks/tables/DataModel_P3_FB_TOT.h"
#include "blocks/tables/DataModel_P3_TB_FlowVarAr.h"

namespace blocks::tables {

void FlowmeterBlockTables::CreateDeviceDirParameters(Parameters& parameters) {
    blocks::tables::CreateDeviceDirParameters(parameters);
}
void FlowmeterBlockTables::CreatePBParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreatePBParameters(blockNumber, context);
}
void FlowmeterBlockTables::CreateManuPBParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreateManuPBParameters(blockNumber, context);
}
void FlowmeterBlockTables::CreateTBFlowVarArParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreateTBFlowVarArParameters(blockNumber, context);
}
void FlowmeterBlockTables::CreateManuTBParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreateManuTBParameters(blockNumber, context);
}
void FlowmeterBlockTables::CreateAIParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreateAIParameters(blockNumber, context);
}
void FlowmeterBlockTables::CreateTOTParameters(int16_t blockNumber, DTMContext& context) {
    blocks::tables::CreateTOTParameters(blockNumber, context);
}

void FlowmeterBlockTables::DeviceDirParameterChanged(const ElementPtr& element, Parameters& parameters) {
    blocks::tables::DeviceDirParameterChanged(element, parameters);
}
void FlowmeterBlockTables::PBParameterChanged(const ElementPtr& element, Parameters& parameters) {
    blocks::tables::PBParameterChanged(element, parameters);
}
void FlowmeterBlockTables::ManuPBParameterChanged(const ElementPtr& element, Parameters& parameters,
                                                  int32_t level) {
    blocks::tables::ManuPBParameterChanged(element, parameters, level);
}
void FlowmeterBlockTables::TBFlowVarArParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                                       DTMContext& context) {
    blocks::tables::TBFlowVarArParameterChanged(blockNumber, element, context);
}
void FlowmeterBlockTables::ManuTBParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                                  DTMContext& context) {
    blocks::tables::ManuTBParameterChanged(blockNumber, element, context);
}
void FlowmeterBlockTables::AIParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                              DTMContext& context) {
    blocks::tables::AIParameterChanged(blockNumber, element, context);
}
void FlowmeterBlockTables::ManuAIParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                                  DTMContext& context) {
    blocks::tables::ManuAIParameterChanged(blockNumber, element, context);
}
void FlowmeterBlockTables::TOTParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                               DTMContext& context) {
    blocks::tables::TOTParameterChanged(blockNumber, element, context);
}
void FlowmeterBlockTables::ManuTOTParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                                   DTMContext& context) {
    blocks::tables::ManuTOTParameterChanged(blockNumber, element, context);
}

void FlowmeterBlockTables::UpdateManuPBDependencies(const ElementPtr& element, Parameters& parameters,
                                                    bool bNoNotify) {
    blocks::tables::UpdateManuPBDependencies(element, parameters, bNoNotify);
}
void FlowmeterBlockTables::UpdateManuTBValueLists(const ElementPtr& element, Parameters& parameters,
                                                  bool bNoNotify) {
    blocks::tables::UpdateManuTBValueLists(element, parameters, bNoNotify);
}
void FlowmeterBlockTables::AIUnitParameterChanged(const ElementPtr& element, Parameters& parameters,
                                                  bool bNoNotify) {
    blocks::tables::AIUnitParameterChanged(element, parameters, bNoNotify);
}
void FlowmeterBlockTables::UpdateAIUnits(const ElementPtr& element, Parameters& parameters, bool bNoNotify) {
    blocks::tables::UpdateAIUnits(element, parameters, bNoNotify);
}
void FlowmeterBlockTables::UpdateTOTLimitUnits(const ElementPtr& element, Parameters& parameters,
                                               bool bNoNotify) {
    blocks::tables::UpdateTOTLimitUnits(element, parameters, bNoNotify);
}

std::shared_ptr<datamodel::IBlockTables> FlowmeterTables() {
    static const auto tables = std::make_shared<FlowmeterBlockTables>();
    return tables;
}

} // namespace blocks::tables
