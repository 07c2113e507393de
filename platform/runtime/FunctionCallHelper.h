// FunctionCallHelper: the FDT function-call document (function id and optional argument), parsed and built.
#pragma once

#include "platform/com/Variant.h"
#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Document shape (docs/REFERENCE.md "Frame documents"):
//   <FDT xmlns="x-schema:DTMFunctionCallSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
//     <FunctionCall functionId="12" [argument="3"]/>
//   </FDT>
class FunctionCallHelper {
public:
    // The called function's id; 0 until parsed or set.
    int32_t FunctionId() const { return m_FunctionId; }
    void FunctionId(int32_t value) { m_FunctionId = value; }
    // The call's optional argument as a String variant; Empty when the call carries none.
    platform::com::Variant Argument() const { return m_Argument; }
    void Argument(const platform::com::Variant& value) { m_Argument = value; }

    // Reads a function-call document from the frame (outside input; no DTD). False, and this object
    // unchanged, when it is no such document: no FDT root, no FunctionCall element, a functionId that is
    // missing or not a whole decimal number in the Long range.
    bool Parse(const std::string& document, DTMContext& context);
    // The function-call document of the id (and argument, when not Empty) held.
    std::string BuildFunctionCall(DTMContext& context) const;

private:
    int32_t m_FunctionId = 0;
    platform::com::Variant m_Argument;
};

} // namespace platform::runtime
