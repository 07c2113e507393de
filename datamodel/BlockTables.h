// BlockTables: the seam through which the model build and the change propagation reach the block tables.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <memory>

namespace datamodel {

class clsDataElement;
using DataElementPtr = std::shared_ptr<clsDataElement>;

// The block parameter tables of the device and their change handlers. The blocks layer, which stands above
// the data model, implements it and hands it to clsDataModel::BlockTables before the first CreateModel.
//
// The Create... members declare a block's elements into the container (block numbers are passed on
// unchanged). The ...Changed members are the change handlers the propagation calls, with the arguments the
// handlers of each kind take; the Update... members are the dependency handlers, which announce nothing when
// bNoNotify is true. Failures are ComErrors and end the build or the propagation. The handlers have empty
// defaults so that a table without handlers of some kind needs not declare them.
class IBlockTables {
public:
    virtual ~IBlockTables() = default;

    virtual void CreateDeviceDirParameters(platform::runtime::Parameters& parameters) = 0;
    virtual void CreatePBParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;
    virtual void CreateManuPBParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;
    virtual void CreateTBFlowVarArParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;
    virtual void CreateManuTBParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;
    virtual void CreateAIParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;
    virtual void CreateTOTParameters(int16_t blockNumber, platform::runtime::DTMContext& context) = 0;

    virtual void DeviceDirParameterChanged(const DataElementPtr&, platform::runtime::Parameters&) {}
    virtual void PBParameterChanged(const DataElementPtr&, platform::runtime::Parameters&) {}
    virtual void ManuPBParameterChanged(const DataElementPtr&, platform::runtime::Parameters&,
                                        int32_t /*level*/) {}
    virtual void TBFlowVarArParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {
    }
    virtual void ManuTBParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {}
    virtual void AIParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {}
    virtual void ManuAIParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {}
    virtual void TOTParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {}
    virtual void ManuTOTParameterChanged(int16_t, const DataElementPtr&, platform::runtime::DTMContext&) {}

    virtual void UpdateManuPBDependencies(const DataElementPtr&, platform::runtime::Parameters&,
                                          bool /*bNoNotify*/) {}
    virtual void UpdateManuTBValueLists(const DataElementPtr&, platform::runtime::Parameters&,
                                        bool /*bNoNotify*/) {}
    virtual void AIUnitParameterChanged(const DataElementPtr&, platform::runtime::Parameters&,
                                        bool /*bNoNotify*/) {}
    virtual void UpdateAIUnits(const DataElementPtr&, platform::runtime::Parameters&, bool /*bNoNotify*/) {}
    virtual void UpdateTOTLimitUnits(const DataElementPtr&, platform::runtime::Parameters&,
                                     bool /*bNoNotify*/) {}
};

} // namespace datamodel
