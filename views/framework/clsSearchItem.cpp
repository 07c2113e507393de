#include "views/framework/clsSearchItem.h"

#include <memory>
#include <utility>

namespace views {

SearchItemPtr NewSearchItem(std::string pfad) {
    auto item = std::make_shared<clsSearchItem>();
    item->Pfad = std::move(pfad);
    return item;
}

SearchItemPtr NewSearchItem(std::string itemType, std::string dictKey, std::string pfad) {
    auto item = NewSearchItem(std::move(pfad));
    item->ItemType = std::move(itemType);
    item->DictKey = std::move(dictKey);
    return item;
}

bool AddSearchItem(SearchItems& items, const SearchItemPtr& item) {
    if (!item || items.Exists(item->Pfad)) {
        return false;
    }
    items.Add(item, item->Pfad);
    return true;
}

} // namespace views
