// FunctionFilters: named filter words applied to the function template when the functions document is built.
#pragma once

#include "platform/runtime/RuntimeFwd.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform::runtime {

// Filter words: ffUsable (4) offers the group's functions; ffHidden (8) hides them whatever else is set;
// a word without ffUsable (0) means "not usable now" and hides them too. A group without a filter (never
// set, or removed) is offered. The template (XmlHelper data folder, "<name>.xml") names each function's
// group in its attribute "filter" (see docs/REFERENCE.md "Functions document").
constexpr int32_t ffUsable = 4;
constexpr int32_t ffHidden = 8;

class FunctionFilters {
public:
    // The third argument is the runtime's and unused.
    void SetFilter(const std::string& name, int32_t word, int32_t reserved = 0);
    void RemoveFilter(const std::string& name);
    // The word set for the group, or nothing.
    std::optional<int32_t> Filter(const std::string& name) const;
    // True when functions of this group are offered under the current filters.
    bool IsOffered(const std::string& name) const;

    // The functions document: the template's functions minus the filtered ones (a hidden function hides
    // its sub-functions too), "filter" attributes dropped, "$(key)" references resolved from the dictionary
    // section "keys". Raises file-not-found (53) when the template cannot be read, and Invalid procedure
    // call (5) for a template name that is no plain file name.
    std::string BuildFunctions(DTMContext& context, const std::string& templateName) const;

private:
    std::map<std::string, int32_t> m_Filters;
};

} // namespace platform::runtime
