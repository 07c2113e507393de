// OperationPhase: the FDT operation phase a frame asks the function list for.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>

namespace platform::runtime {

// Accepted forms: the empty text (no phase given), a bare phase name, or the document
//   <FDT xmlns="x-schema:FDTOperationPhaseSchema.xml"><OperationPhase phase="engineering"/></FDT>
// with the phases "engineering", "commissioning", "operation" and "maintenance" (exact case).
class OperationPhase {
public:
    // False, the held phase unchanged, for anything else (outside input; no DTD).
    bool Parse(const std::string& text, DTMContext& context);
    // The phase name; "" when none was given.
    const std::string& Phase() const { return m_Phase; }

private:
    std::string m_Phase;
};

} // namespace platform::runtime
