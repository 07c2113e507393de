// Fuzzes the project-file form of property bags: whatever loads must save and load back identically,
// and a document that does not load must leave the target bag untouched.
#include "platform/com/PropertyBag.h"
#include "platform/xml/PropertyBagXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using platform::com::PropertyBag;
using platform::com::Variant;

namespace {

[[noreturn]] void Fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    PropertyBag bag;
    bag.WriteProperty("before", Variant::Integer(1));
    const PropertyBag untouched = bag;
    std::string error;
    if (!platform::xml::LoadPropertyBag(xml, bag, &error)) {
        if (!(bag == untouched)) {
            Fault("a failed load changed the bag", error);
        }
        return 0;
    }
    // A loaded bag never holds an object reference nor arrays nested too deeply, so this must succeed.
    std::string saved;
    if (!platform::xml::SavePropertyBag(bag, saved, &error)) {
        Fault("a loaded bag does not save", error);
    }
    PropertyBag again;
    if (!platform::xml::LoadPropertyBag(saved, again, &error)) {
        Fault("a saved bag does not load", error + "\n" + saved);
    }
    if (!(again == bag)) {
        Fault("the bag changed on a save and a load", saved);
    }
    if (platform::xml::SavePropertyBag(again) != saved) {
        Fault("the saved form is not stable", saved);
    }
    return 0;
}
