// FlowmeterBlockTables: the flowmeter's block tables and change handlers behind the model build's seam.
#pragma once

#include "datamodel/BlockTables.h"

#include <memory>

namespace blocks::tables {

// Routes every member of the seam to the table module that owns it: device directory and physical block,
// transducer block, AI and totalizer blocks, and the manufacturer-specific parameters and handlers.
class FlowmeterBlockTables : public datamodel::IBlockTables {
public:
    using Parameters = platform::runtime::Parameters;
    using DTMContext = platform::runtime::DTMContext;
    using ElementPtr = datamodel::DataElementPtr;

    void CreateDeviceDirParameters(Parameters& parameters) override;
    void CreatePBParameters(int16_t blockNumber, DTMContext& context) override;
    void CreateManuPBParameters(int16_t blockNumber, DTMContext& context) override;
    void CreateTBFlowVarArParameters(int16_t blockNumber, DTMContext& context) override;
    void CreateManuTBParameters(int16_t blockNumber, DTMContext& context) override;
    void CreateAIParameters(int16_t blockNumber, DTMContext& context) override;
    void CreateTOTParameters(int16_t blockNumber, DTMContext& context) override;

    void DeviceDirParameterChanged(const ElementPtr& element, Parameters& parameters) override;
    void PBParameterChanged(const ElementPtr& element, Parameters& parameters) override;
    void ManuPBParameterChanged(const ElementPtr& element, Parameters& parameters, int32_t level) override;
    void TBFlowVarArParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                     DTMContext& context) override;
    void ManuTBParameterChanged(int16_t blockNumber, const ElementPtr& element, DTMContext& context) override;
    void AIParameterChanged(int16_t blockNumber, const ElementPtr& element, DTMContext& context) override;
    void ManuAIParameterChanged(int16_t blockNumber, const ElementPtr& element, DTMContext& context) override;
    void TOTParameterChanged(int16_t blockNumber, const ElementPtr& element, DTMContext& context) override;
    void ManuTOTParameterChanged(int16_t blockNumber, const ElementPtr& element,
                                 DTMContext& context) override;

    void UpdateManuPBDependencies(const ElementPtr& element, Parameters& parameters, bool bNoNotify) override;
    void UpdateManuTBValueLists(const ElementPtr& element, Parameters& parameters, bool bNoNotify) override;
    void AIUnitParameterChanged(const ElementPtr& element, Parameters& parameters, bool bNoNotify) override;
    void UpdateAIUnits(const ElementPtr& element, Parameters& parameters, bool bNoNotify) override;
    void UpdateTOTLimitUnits(const ElementPtr& element, Parameters& parameters, bool bNoNotify) override;
};

// The tables the data model of this device is built from; one object serves every instance (it is
// stateless).
std::shared_ptr<datamodel::IBlockTables> FlowmeterTables();

} // namespace blocks::tables
