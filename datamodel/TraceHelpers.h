// TraceHelpers: the trace lines of the component and of the channel assignment, with their INI switches.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <string>
#include <string_view>

namespace datamodel {

// Appends one trace line to "\TraceInfoFile.txt" below the installation folder when [TimeCritical] "Trace"
// of DTM.ini is exactly "ExternalFile":
//   <general date> <DTMTypeName>: <tag padded to 8>: <system tag>: <procName>: <text> CR LF
// with "EMPTYTAG: " for an empty tag, "TAG N.A.: " without context or before the model is ready,
// "EMPTY SYSTAG: " for an empty system tag and "SYST. N.A.: " without context. The tag is the text of the
// transient value of "~/Tag". A non-empty switch value is read once per process; an empty one is read again
// at every call. Never throws: a file error or any other failure loses the line.
void TraceLine(std::string_view procName, std::string_view text,
               platform::runtime::DTMContext* context) noexcept;
// The same with [ChannelAssignment] "Trace" and "\ChannelTraceFile.txt"; its switch is cached separately.
void ChannelTraceLine(std::string_view procName, std::string_view text,
                      platform::runtime::DTMContext* context) noexcept;

// The line as TraceLine writes it, without the line end and regardless of the switch.
std::string BuildTraceLine(std::string_view procName, std::string_view text,
                           platform::runtime::DTMContext* context);

// Append the line and CR LF to the trace file (created when missing); false on any file error.
bool AppendTraceInfoFile(std::string_view line) noexcept;
bool AppendChannelTraceFile(std::string_view line) noexcept;

// Forgets the cached switches, as a new process would. For tests only.
void ResetTraceSwitches();

} // namespace datamodel
