// Benchmarks of the flowmeter's model build with the real tables and dictionaries, and of a language switch.
#include "blocks/tables/FlowmeterBlockTables.h"
#include "datamodel/clsDataModel.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using platform::runtime::DTMContext;

// The build copies resources/ to <build>/install; the benchmark runs from <build>/bench. DTM_INSTALL_DIR
// overrides both.
std::string InstallFolder() {
    if (const char* folder = std::getenv("DTM_INSTALL_DIR"); folder && *folder) {
        return folder;
    }
    const auto besideBuild =
        std::filesystem::path(platform::os::ExecutableFolder()).parent_path() / "install";
    std::error_code ec;
    if (std::filesystem::is_regular_file(besideBuild / "Dictionary" / "DTMDictionary1033.xml", ec)) {
        return besideBuild.string();
    }
    return platform::os::InstallFolder();
}

struct Instance {
    Instance() {
        context->InstallFolder(InstallFolder());
        model->BlockTables(blocks::tables::FlowmeterTables());
        context->Parameters().DataModel(model);
    }
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<datamodel::clsDataModel> model = std::make_shared<datamodel::clsDataModel>();
};

bool HasDictionary(benchmark::State& state, const Instance& instance) {
    if (!instance.context->Dictionary().Document()) {
        state.SkipWithError("no dictionary in the installation folder (set DTM_INSTALL_DIR)");
        return false;
    }
    return true;
}

// A new instance's model build: dictionary load, new unit table, every block table, channels.
void BM_CreateModel(benchmark::State& state) {
    int64_t elements = 0;
    for (auto _ : state) {
        Instance instance;
        instance.context->Parameters().CreateModel();
        if (!HasDictionary(state, instance)) {
            return;
        }
        elements = instance.context->Parameters().Count();
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_CreateModel)->Unit(benchmark::kMillisecond);

// The same followed by the initial values and the first language load (unit texts, element texts,
// dependency pass), which is what a new instance costs before its first view opens.
void BM_CreateModelAndInitNew(benchmark::State& state) {
    for (auto _ : state) {
        Instance instance;
        instance.context->Parameters().CreateModel();
        instance.context->Parameters().InitNew();
        if (!HasDictionary(state, instance)) {
            return;
        }
        benchmark::DoNotOptimize(instance.model->LanguageId());
    }
}
BENCHMARK(BM_CreateModelAndInitNew)->Unit(benchmark::kMillisecond);

// One switch per iteration, alternating English and German: dictionary file, unit texts, element texts and
// the dependency pass of every element.
void BM_LanguageSwitch(benchmark::State& state) {
    Instance instance;
    instance.context->Parameters().CreateModel();
    instance.context->Parameters().InitNew();
    if (!HasDictionary(state, instance)) {
        return;
    }
    int32_t language = 1033;
    for (auto _ : state) {
        language = language == 1033 ? 1031 : 1033;
        instance.model->IPrivateDataModel_SetLanguage(*instance.context, language);
        if (instance.model->LanguageId() != language % 1024) { // the model keeps the primary language
            state.SkipWithError("language switch failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * instance.context->Parameters().Count());
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
