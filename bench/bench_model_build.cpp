// Benchmarks of the model build and of a whole-data-set pass over a fixture table of a few hundred elements.
#include "datamodel/BlockTables.h"
#include "datamodel/ModelBuild.h"
#include "datamodel/clsDataModel.h"
#include "platform/runtime/DTMContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace datamodel;
using platform::com::Variant;
using platform::runtime::DTMContext;
using platform::runtime::Parameters;

// Every block gets rowsPerBlock float parameters, so the size of the data set is set by the benchmark.
class BenchTables : public IBlockTables {
public:
    explicit BenchTables(int32_t rowsPerBlock) : m_Rows(rowsPerBlock) {}
    void CreateDeviceDirParameters(Parameters& p) override {
        auto e = AddParameter(p, "DEVICE_DIR/Comp_List_Dir_Entries/Number_FB", Variant::Integer(3),
                              vtUnsigned16, -1);
        e->BlockType = pbfDeviceDirectory;
        e->RelIndex = 1;
    }
    void CreatePBParameters(int16_t n, DTMContext& c) override {
        Rows(c, "PHYS/", pbfPhysicalBlock, n);
        auto e = AddParameter(c.Parameters(), "PHYS/WRITE_LOCKING", Variant::Integer(2457), vtUnsigned16, -1);
        e->BlockType = pbfPhysicalBlock;
        e->ElementMode = 147;
        AddParameter(c.Parameters(), "PHYS/TAG_DESC", Variant::String(std::string(32, ' ')), vtString, 32)
            ->BlockType = pbfPhysicalBlock;
    }
    void CreateManuPBParameters(int16_t, DTMContext&) override {}
    void CreateTBFlowVarArParameters(int16_t n, DTMContext& c) override {
        Rows(c, "TRANS/" + std::to_string(n) + "/FlowVarAr/", pbfTransducerBlock, n);
    }
    void CreateManuTBParameters(int16_t, DTMContext&) override {}
    void CreateAIParameters(int16_t n, DTMContext& c) override {
        Rows(c, "FUNC/" + std::to_string(n) + "/AI/", pbfFunctionAIBlock, n);
    }
    void CreateTOTParameters(int16_t n, DTMContext& c) override {
        Rows(c, "FUNC/" + std::to_string(n) + "/TOT/", pbfFunctionTOTBlock, n);
    }

private:
    void Rows(DTMContext& c, const std::string& prefix, ProfibusBlockFlags type, int16_t n) {
        for (int32_t i = 0; i < m_Rows; ++i) {
            auto e = AddParameter(c.Parameters(), prefix + "P" + std::to_string(i), Variant::Single(1.5f),
                                  vtFloat, -1);
            e->BlockType = type;
            e->BlockNumber = n;
            e->RelIndex = static_cast<int16_t>(i);
            e->ElementMode = 147;
            e->nInitUnit = 1349;
        }
    }
    int32_t m_Rows;
};

struct Instance {
    explicit Instance(int32_t rows) {
        model->BlockTables(std::make_shared<BenchTables>(rows));
        context->Parameters().DataModel(model);
    }
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<clsDataModel> model = std::make_shared<clsDataModel>();
};

void BM_ModelBuild(benchmark::State& state) {
    Instance instance(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        instance.context->Parameters().CreateModel();
    }
    state.SetItemsProcessed(state.iterations() * instance.context->Parameters().Count());
}
BENCHMARK(BM_ModelBuild)->Arg(20)->Arg(100);

void BM_WholeDataSetPass(benchmark::State& state) {
    Instance instance(static_cast<int32_t>(state.range(0)));
    instance.context->Parameters().CreateModel();
    instance.context->Parameters().InitNew();
    for (auto _ : state) {
        instance.context->Parameters().NotifyDataSetChanged();
    }
    state.SetItemsProcessed(state.iterations() * instance.context->Parameters().Count());
}
BENCHMARK(BM_WholeDataSetPass)->Arg(20)->Arg(100);

} // namespace

BENCHMARK_MAIN();
