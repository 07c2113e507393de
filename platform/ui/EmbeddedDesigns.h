// EmbeddedDesign: the design texts that dtm_embed_designs compiled into the program, by class name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace platform::ui {

// Defined in the source that the CMake function dtm_embed_designs(<target> <files...>) generates from
// the "<class>.design.xml" files; a program links exactly one such source. Answers the design text of
// the class (the file name before ".design.xml"), nullopt for a class without a design.
std::optional<std::string_view> EmbeddedDesign(std::string_view className);
// The class names of all embedded designs, in the order the files were given (for the design lint).
std::vector<std::string_view> EmbeddedDesignNames();

} // namespace platform::ui
