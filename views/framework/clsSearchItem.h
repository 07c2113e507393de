// clsSearchItem helpers: making search records and gathering them into a result keyed by control path.
#pragma once

#include "views/framework/ViewInterfaces.h"

#include <string>

namespace views {

// The record itself (clsSearchItem, SearchItems) is declared with the view-search interface in
// ViewInterfaces.h; this header adds what the walkers and the views do with records.

// A new record with only the control path set (a parameter-control hit).
SearchItemPtr NewSearchItem(std::string pfad);
// A new record of a caption-bearing control: item type, dictionary key and control path.
SearchItemPtr NewSearchItem(std::string itemType, std::string dictKey, std::string pfad);

// Adds the item under its Pfad unless that key is taken already (the first stays); answers whether it
// was added. Keys compare as the collection compares them (without regard to ASCII case). A null item
// is not added.
bool AddSearchItem(SearchItems& items, const SearchItemPtr& item);

} // namespace views
