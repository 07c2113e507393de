// ShellHelpers: opening documents and the help file with the desktop's opener.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <string>

namespace datamodel {

// Opens the file with the desktop's opener (started by argument vector, never through a shell); true when
// the opener accepted it.
bool ShellOpen(const std::string& fileName);

// Opens "\DTMHelp<language id>.chm" below the installation folder, falling back to "\DTMHelp1033.chm"; when
// neither opens, shows the dictionary text "error_help_file_not_found" in an OK box. The owner window is
// accepted for the callers' sake and not used.
void ShowHelp(platform::runtime::DTMContext& context, int64_t ownerWindow);

} // namespace datamodel
