// DataModel_Manufacturer: the manufacturer-specific parameters of the physical and transducer blocks and the
// manufacturer-specific change and dependency handlers of every block.
#pragma once

#include <cstdint>
#include <memory>

namespace datamodel {
class clsDataElement;
}
namespace platform::runtime {
class DTMContext;
class Parameters;
} // namespace platform::runtime

namespace blocks::tables {

using ManuElement = std::shared_ptr<datamodel::clsDataElement>;

// ---- Tables
// ------------------------------------------------------------------------------------------------ The 11
// "PHYS/MANU/" elements and "PHYS/CHANNEL", after the physical block's own table.
void CreateManuPBParameters(int16_t blockNumber, platform::runtime::DTMContext& context);
// The 22 manufacturer-specific transducer elements, "~/ZERO_POINT_ADJUST" and the block's CHANNEL, after the
// transducer block's own table.
void CreateManuTBParameters(int16_t blockNumber, platform::runtime::DTMContext& context);

// ---- Change handlers (after the block's own handler)
// -------------------------------------------------------- Ident number, the float/cone free texts and the
// write-locking reaction. The write-locking reaction issues one data-set notification; a nested call made by
// that notification does nothing (a guard shared by all instances on the thread). An error clears the guard
// and reaches the caller unchanged.
void ManuPBParameterChanged(const ManuElement& element, platform::runtime::Parameters& parameters,
                            int32_t nestLevel);
// Unit conversions of the manufacturer-specific values, the cut-off ranges and the zero-point latch.
void ManuTBParameterChanged(int16_t blockNumber, const ManuElement& element,
                            platform::runtime::DTMContext& context);
// A channel change of an AI block rebuilds the navigation captions through the instance's state object;
// a state object without that capability is skipped.
void ManuAIParameterChanged(int16_t blockNumber, const ManuElement& element,
                            platform::runtime::DTMContext& context);
void ManuTOTParameterChanged(int16_t blockNumber, const ManuElement& element,
                             platform::runtime::DTMContext& context);

// ---- Dependency handlers (flag false after a change, true in the language pass: announce nothing) --------
void UpdateManuPBDependencies(const ManuElement& element, platform::runtime::Parameters& parameters,
                              bool flag);
void UpdateManuTBValueLists(const ManuElement& element, platform::runtime::Parameters& parameters, bool flag);
void UpdateAIUnits(const ManuElement& element, platform::runtime::Parameters& parameters, bool flag);
void UpdateTOTLimitUnits(const ManuElement& element, platform::runtime::Parameters& parameters, bool flag);

// The write-locking guard, for tests: true only while the physical-block handler's notification runs.
bool ManuPBWriteLockingGuard();

} // namespace blocks::tables
