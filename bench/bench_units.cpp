// Benchmarks of the unit table: building a table, converting a value and looking up a unit text.
#include "blocks/units/clsPROFIBUSProfil3Units.h"

#include <benchmark/benchmark.h>

namespace {

using blocks::units::clsPROFIBUSProfil3Units;

// Every model build makes a fresh table, so its construction is on the model-build path.
void BM_ConstructTable(benchmark::State& state) {
    for (auto _ : state) {
        clsPROFIBUSProfil3Units units;
        blocks::units::RegisterModelBuildUnits(units);
        benchmark::DoNotOptimize(units);
    }
}
BENCHMARK(BM_ConstructTable);

void BM_CalculateUnitValue(benchmark::State& state) {
    const clsPROFIBUSProfil3Units units;
    double value = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(units.CalculateUnitValue(value, 1349, 1363));
    }
}
BENCHMARK(BM_CalculateUnitValue);

// The lookup scans; a text near the end of the table and one that no row carries are the slow cases.
void BM_UnitIndex(benchmark::State& state, const char* text) {
    clsPROFIBUSProfil3Units units;
    blocks::units::RegisterModelBuildUnits(units);
    for (auto _ : state) {
        benchmark::DoNotOptimize(units.PROFIBUSProfil3UnitIndex(text));
    }
}
BENCHMARK_CAPTURE(BM_UnitIndex, early, "m³");
BENCHMARK_CAPTURE(BM_UnitIndex, late, "Rm3/h");
BENCHMARK_CAPTURE(BM_UnitIndex, missing, "no such unit");

} // namespace

BENCHMARK_MAIN();
