// Installation folder, path joining from Windows-style names, and confinement of user-typed file names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::os {

// The folder that holds the component, without a trailing "/". In this order: the folder set with
// SetInstallFolder; else the environment variable DTM_INSTALL_DIR when it is set and not empty; else
// the folder of the running executable followed by "/install" when that folder exists (the build puts
// the installation content there); else the executable's own folder. The default is found once and
// kept; hosts and tests set the folder they want.
std::string InstallFolder();

// Overrides the installation folder; an empty text goes back to the default.
void SetInstallFolder(std::string folder);

// The folder of the running executable ("." when the system cannot tell).
std::string ExecutableFolder();

// `folder` followed by `relative`, the way the code composes paths from names such as
// "\Resources\DTM.ini": backslashes become "/", runs of separators become one, and exactly one "/"
// stands between the two parts. An empty `relative` gives `folder` itself; an empty `folder` leaves
// the name relative unless it starts with a separator. Nothing else is interpreted
// (".." stays as it is), so this is only for names the program itself holds; see ConfinedPath for
// names from outside.
std::string JoinPath(std::string_view folder, std::string_view relative);

// JoinPath(InstallFolder(), relative).
std::string InstallPath(std::string_view relative);

// The path of the file `name`, typed by a user or taken from a document, inside `folder`, or nothing
// when the name could leave the folder or does not name a file in it: an empty name, "." or "..", a
// name holding "/" or "\" (which also refuses absolute paths), NUL or another control character.
std::optional<std::string> ConfinedPath(std::string_view folder, std::string_view name);

} // namespace platform::os
