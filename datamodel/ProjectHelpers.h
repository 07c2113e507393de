// ProjectHelpers: text services shared by the facade and the model (GUID texts, invoke ids, the DTM type
// name, the ident number inside the slave parameter set text).
#pragma once

#include "platform/com/Variant.h"

#include <string>
#include <string_view>

namespace datamodel {

class clsDataElement;

// A new GUID in registry form; withBraces (a Boolean value) false drops the "{" and "}". The empty text when
// no GUID could be made. A withBraces that is no Boolean raises the conversion error.
std::string NewGuidString(const platform::com::Variant& withBraces);

// True when idA is not empty and equals idB ignoring letter case (an empty idA never matches).
bool IsSameInvokeId(std::string_view idA, std::string_view idB);

// The process-wide DTM type name that every trace line carries; empty until the first instance read its
// device information. Shared by all instances of the process.
std::string DTMTypeName();
void DTMTypeName(std::string value);

// Rewrites the ident number (hex digits 45 to 48) of the slave parameter set text held as the transient
// value of wholeString: "9740" when the selector's transient value equals 0 by the VB comparison (so
// Empty counts as 0), "B7D2" otherwise. Announces nothing. A text shorter than 48 characters raises Invalid
// procedure call (5) and leaves the element unchanged.
void UpdateIdentNumber(const clsDataElement& identSelector, clsDataElement& wholeString);

} // namespace datamodel
