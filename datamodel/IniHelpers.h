// IniHelpers: the reader of the settings file "\Resources\DTM.ini" and of INI-format data-set files.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datamodel {

// The settings file of the installation: the context's installation folder (or the process's without one)
// followed by "\Resources\DTM.ini".
std::string DTMIniFile(platform::runtime::DTMContext& context);
std::string DTMIniFile();

// The value of key in section of the INI file, of any length; "" for a missing file, section or key. A null
// key (nullopt) gives the section's key names, a null section the file's section names, each name followed
// by a NUL and the list closed by one more NUL ("" when there are none). Callers compare the value exactly
// unless they say otherwise.
std::string ReadIniString(const std::string& fileName, std::optional<std::string_view> section,
                          std::optional<std::string_view> key);

// Splits a NUL-separated name list: the items up to the first empty one, in order. When none is found the
// list holds one empty text, which callers take for an empty list.
void SplitAtNul(std::string_view text, std::vector<std::string>& items);

} // namespace datamodel
