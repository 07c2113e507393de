// ParameterXml: the FDT parameter document of an instance, built from and applied to its elements.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace platform::runtime {

// Option bit: the document also carries the internal elements (paths beginning "~/"); without it they
// are left out of Build and refused by Apply. The facade passes 64.
constexpr int32_t pxoInternalElements = 64;

// Document shape (docs/REFERENCE.md "Parameter document"):
//   <FDT xmlns="x-schema:DTMParameterSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml">
//     <DtmParameter parameterPath="PHYS/">
//       <ParameterSet>
//         <fdt:DtmVariable name="PHYS/TAG_DESC" descriptor=".." statusFlag="ok">
//           <fdt:Value readAccess="true" writeAccess="true"><fdt:Display string="FT-101"/></fdt:Value>
//         </fdt:DtmVariable> ...
// One fdt:DtmVariable per element below the path (record nodes, whose path ends in "/", excepted), in
// container order; "name" is the element's full path, the rest is the element's WriteToDtmVariable.
class ParameterXml {
public:
    std::string Build(DTMContext& context, const std::string& parameterPath, int32_t options) const;

    // Applies a document from the frame (outside input; no DTD). The whole document is checked before
    // anything changes: it must parse, have the FDT root with a ParameterSet, and every fdt:DtmVariable
    // must name (full path) an existing, non-record element below parameterPath (internal ones only with
    // pxoInternalElements) whose ReadFromDtmVariable takes the variable's value (tried on the element and
    // undone), or carry no value (an empty text) or exactly the value Build would write for it now, which
    // then leave the element alone. A document that fails any check
    // answers false and no element has changed. Otherwise every variable is read into its element in
    // document order, then each element whose value (compared as values) or unit changed is announced once
    // (Parameters::NotifyDataChanged, in document order) and true is answered; a failure of a change
    // handler is reported (DTMContext::ReportError) and does not stop the others.
    bool Apply(const std::string& document, DTMContext& context, const std::string& parameterPath,
               int32_t options) const;
};

} // namespace platform::runtime
